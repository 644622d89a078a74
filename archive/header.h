// The archive header at the start of the .setup section, its FileSizes table
// and the packed settings behind it.
//
// Every word is checked right after it is read, in the order of the format,
// so the first damage found decides the error number users see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_cursor.h"

constexpr std::uint32_t kArchiveMagic = 0xA4F23DE5u;
// The newest format this installer reads, in hundredths (20.00).
constexpr std::int32_t kSupportedFormatVersion = 2000;
// SettingsPackedSize must be below this (52,428,800).
constexpr std::int32_t kSettingsPackedSizeLimit = 0x3200000;
// Largest unpacked size of one file.
constexpr std::int32_t kMaxFileSize = 0x40000000;

struct ArchiveHeader {
  std::uint32_t ArchiveMagic = 0;
  std::int32_t FormatVersion = 0;
  std::int32_t SettingsPackedSize = 0;
  std::uint32_t SettingsCheck = 0;  // descrambling word and checksum of the unpacked settings
  std::uint32_t ImageChecksum = 0;  // ArchiveChecksum of the executable from offset 348 to the section
  std::int32_t ImageArchiveSize = 0;
  std::int32_t FileCount = 0;
  std::int32_t DataSize = 0;
  std::uint32_t DataChecksum = 0;
  std::vector<std::int32_t> FileSizes;
};

// Outcome of reading the header. A damaged header carries the number of the
// corrupt-installer report; a newer format carries its version as the
// version message prints it.
struct HeaderCheck {
  enum Kind { kOk, kCorrupt, kVersionMismatch };
  Kind kind = kOk;
  int code = 0;        // kCorrupt: the error number
  double version = 0;  // kVersionMismatch: FormatVersion x 0.01

  bool ok() const { return kind == kOk; }
  static HeaderCheck corrupt(int code) { return {kCorrupt, code, 0}; }
};

// Versions up to 20.00 pass, including 0 and negative ones; newer ones are
// refused with x = formatVersion x 0.01.
HeaderCheck checkFormatVersion(std::int32_t formatVersion);

// "The installer version (20.0) does not match the version of <caption> (x)..."
std::string versionMismatchText(double version, const std::string& caption);

// Reads the header, FileSizes and packed settings at the cursor (which must
// start at the section's first byte). On success the cursor stands behind
// the packed settings, so its offset is dataStart, and *packedSettings holds
// the still scrambled packed settings block. A header, table or settings
// block that does not fit in the cursor's range is reported with the error
// number of the field that does not fit (see docs/archive-format.md).
HeaderCheck readArchiveHeader(ArchiveCursor* cursor, ArchiveHeader* header, std::string* packedSettings);
