// Looking inside a finished setup with the installer's own reading code:
// the .setup section, the archive header with its FileSizes, the image
// checksum, and the settings block field by field.
#pragma once

#include <string>

namespace builder {

// Appends a description of the setup in `bytes` to `out`, as text or as one
// JSON object. Returns false with a message (the installer's error number
// where it has one) when the setup is damaged; `out` then holds everything
// read before the damage.
bool inspectSetup(const std::string& bytes, bool json, std::string* out, std::string* error);

}  // namespace builder
