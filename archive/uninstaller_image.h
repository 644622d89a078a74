// The uninstaller image: the executable file without its .setup section.
//
// The installation writes it as the product's uninstaller, so it must be a
// valid image again: the section's header is taken out of the table and the
// header fields that counted the section are reduced. A signature's
// certificate table goes (it signed the setup, not this copy) and the file
// checksum is computed anew over the finished bytes.
#pragma once

#include <cstdint>
#include <string>

#include "archive/image_reader.h"
#include "archive/pe_section.h"

struct UninstallerImageInput {
  std::int32_t ownFileSize = 0;
  SetupSection section;
  std::uint32_t imageChecksum = 0;   // the header's ImageChecksum
  std::uint32_t flagWord2 = 0;       // bit 0x1: test imageChecksum
  std::int32_t patchOffset = 0;      // the settings' UninstallerPatch: where its bytes go
  std::string patchBytes;            //   and the bytes (none: no patch)
};

// Builds the image into *image: 0 on success, else the number of the
// corrupt-installer report (E35, E40, E42).
int buildUninstallerImage(ImageReader* file, const UninstallerImageInput& input, std::string* image);
