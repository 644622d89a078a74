/*
 * Walks from the DOS header through the PE header to the section table, using small reads at
 * absolute file offsets. Each value is range-checked or zero-initialised before a later offset is
 * built on it. Results collect in a local SetupSection that reaches the caller only on full
 * success, when the file also stands at the section's data.
 */
#include "archive/pe_section.h"

#include <cstring>

#include "archive/archive_errors.h"
#include "sg_core/little_endian.h"

const char* const kNoArchiveNotice =
    "This program performs installations and uninstallations.\r\nThere is no installation archive present.\r\n"
    "No Uninstallation parameters were specified.\r\n\r\nYou should not delete this program or execute it directly.";

namespace {

constexpr std::int64_t kLfanewOffset = 0x3C;
constexpr int kSectionHeaderSize = 40;

// On a failed read `*out` keeps its old value; findSetupSection relies on this for the optional
// header size.
bool readU16(ImageReader* file, std::int64_t offset, std::uint16_t* out) {
  std::uint8_t b[2] = {0, 0};
  if (!file->readAt(offset, b, 2)) return false;
  *out = static_cast<std::uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool readU32(ImageReader* file, std::int64_t offset, std::uint32_t* out) {
  std::uint8_t b[4] = {0, 0, 0, 0};
  if (!file->readAt(offset, b, 4)) return false;
  *out = LoadLittleEndian32(b);
  return true;
}

}  // namespace

int findSetupSection(ImageReader* file, SetupSection* out) {
  SetupSection s;
  if (!readU16(file, kLfanewOffset, &s.peHeaderOffset) || s.peHeaderOffset < 64 || s.peHeaderOffset > 4096)
    return kErrorPeHeaderOffset;
  if (!readU16(file, s.peHeaderOffset + 6, &s.sectionCount) || s.sectionCount < 4 || s.sectionCount > 99)
    return kErrorSectionCount;
  // The result is not checked: after a failed read the size stays 0 and the table is looked for
  // right behind the 24 bytes of signature and file header.
  readU16(file, s.peHeaderOffset + 20, &s.optionalHeaderSize);

  // With a PE header at 128 and an optional header of 240 bytes the table starts at 392, and the
  // header with index 2 lies at 472.
  const std::int64_t table = s.peHeaderOffset + 24 + s.optionalHeaderSize;
  int index = 0;
  for (; index < s.sectionCount; ++index) {
    // The ninth byte stays zero, so a name filling all eight bytes is still terminated for strcmp.
    char name[9] = {};
    // A header that cannot be read cannot be the .setup one.
    if (!file->readAt(table + index * kSectionHeaderSize, name, 8)) continue;
    if (std::strcmp(name, ".setup") == 0) break;
  }
  if (index == s.sectionCount) return kNoSetupSection;
  s.setupSectionIndex = index;
  s.setupHeaderOffset = static_cast<std::int32_t>(table + index * kSectionHeaderSize);

  std::uint32_t rawSize = 0, rawOffset = 0;
  // The name was readable, so the rest of the header normally is; if it is
  // cut off, the section has no usable data pointer.
  if (!readU32(file, s.setupHeaderOffset + 12, &s.virtualAddress) ||
      !readU32(file, s.setupHeaderOffset + 16, &rawSize) || !readU32(file, s.setupHeaderOffset + 20, &rawOffset))
    return kErrorSectionNoRawData;
  s.sectionRawSize = static_cast<std::int32_t>(rawSize);
  s.sectionRawOffset = static_cast<std::int32_t>(rawOffset);
  if (s.sectionRawOffset == 0) return kErrorSectionNoRawData;
  if (!file->seekTo(s.sectionRawOffset)) return kErrorSectionSeek;
  *out = s;
  return 0;
}
