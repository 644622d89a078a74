// Looking inside a finished setup with the installer's own reading code:
// the .setup section, the archive header with its FileSizes, the image
// checksum, the settings block field by field, and every file record of
// the data area with its target.
#pragma once

#include <string>

namespace builder {

// Appends a description of the setup in `bytes` to `out`, as text or as one
// JSON object; the volume files of a product that has them are read from
// `volumeFolder`. Returns false with a message (the installer's error number
// where it has one) when the setup is damaged, cut short or a volume is
// missing; `out` then holds everything read before the problem.
bool inspectSetup(const std::string& bytes, const std::string& volumeFolder, bool json, std::string* out,
                  std::string* error);

}  // namespace builder
