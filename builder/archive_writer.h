// Writing a setup: the archive (header, FileSizes, scrambled packed
// settings, data area) and the stub copy that carries it as its .setup
// section.
//
// The header's ImageChecksum covers the final file from offset 348 up to
// the section, which includes the section table with the new .setup
// header; it is therefore computed after the section has been added, and
// always written, so an author may switch its test on (flag word 2 bit 0x1)
// without the builder having to know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/encoder.h"

namespace builder {

constexpr std::int32_t kArchiveFormatVersion = 2000;
// ArchiveChecksum of the image starts at this file offset.
constexpr std::size_t kImageChecksumStart = 348;

struct ArchiveInput {
  std::string settingsBlock;              // unpacked settings, as writeSettings produces them
  std::vector<std::int32_t> fileSizes;    // unpacked size of each file, in data-area order
  std::string dataArea;                   // the data-area bytes held in the executable
  // Total length and checksum of the data area when parts of it live in
  // external volumes; left at -1 / unset they are taken from dataArea.
  std::int64_t dataSize = -1;
  bool hasDataChecksum = false;
  std::uint32_t dataChecksum = 0;
  PackLevel level = PackLevel::Best;      // for the settings block
};

// The header as written, for callers and tests.
struct ArchiveSummary {
  std::int32_t settingsPackedSize = 0;
  std::uint32_t settingsCheck = 0;
  std::uint32_t imageChecksum = 0;
  std::int32_t imageArchiveSize = 0;
  std::int32_t dataSize = 0;
  std::uint32_t dataChecksum = 0;
  std::uint32_t archiveOffset = 0;  // file offset of the archive (PointerToRawData)
};

// The archive bytes alone (ImageChecksum left 0). False with a message when
// a value is outside what the installer accepts.
bool writeArchive(const ArchiveInput& input, std::string* archive, ArchiveSummary* summary,
                  std::string* error);

// The complete setup: `stub` with the archive as its .setup section and
// ImageChecksum filled in.
bool writeSetup(const std::string& stub, const ArchiveInput& input, std::string* setup,
                ArchiveSummary* summary, std::string* error);

}  // namespace builder
