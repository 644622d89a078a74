#include "archive/header.h"

#include <cstdio>

#include "archive/archive_errors.h"

HeaderCheck checkFormatVersion(std::int32_t formatVersion) {
  // Compared in double precision as hundredths, so 2001 (20.01) is the first
  // version refused.
  const double version = formatVersion * 0.01;
  if (version - 20.0 > 0.01) return {HeaderCheck::kVersionMismatch, 0, version};
  return {};
}

std::string versionMismatchText(double version, const std::string& caption) {
  char text[1024];
  std::snprintf(text, sizeof text,
                "The installer version (%.1f) does not match the version of %s (%.1f).  Close all applications "
                "and reinstall %s.",
                kSupportedFormatVersion * 0.01, caption.c_str(), version, caption.c_str());
  return text;
}

namespace {

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

}  // namespace

HeaderCheck readArchiveHeader(ArchiveCursor* cursor, ArchiveHeader* header, std::string* packedSettings) {
  ArchiveHeader h;
  // A word missing at the end of the section counts as damage of the field it
  // belongs to; fields without a check of their own take the code of the
  // check read just before them.
  if (!cursor->readWord(&h.ArchiveMagic)) return HeaderCheck::corrupt(kErrorArchiveMagic);
  if (h.ArchiveMagic != kArchiveMagic) return HeaderCheck::corrupt(kErrorArchiveMagic);

  if (!cursor->readWord(&h.FormatVersion)) return HeaderCheck::corrupt(kErrorArchiveMagic);
  const HeaderCheck version = checkFormatVersion(h.FormatVersion);
  if (!version.ok()) return version;

  if (!cursor->readWord(&h.SettingsPackedSize)) return HeaderCheck::corrupt(kErrorSettingsPackedSize);
  if (!inRange(h.SettingsPackedSize, 1, kSettingsPackedSizeLimit - 1))
    return HeaderCheck::corrupt(kErrorSettingsPackedSize);
  if (!cursor->readWord(&h.SettingsCheck) || !cursor->readWord(&h.ImageChecksum))
    return HeaderCheck::corrupt(kErrorSettingsPackedSize);

  if (!cursor->readWord(&h.ImageArchiveSize) || h.ImageArchiveSize < 0)
    return HeaderCheck::corrupt(kErrorImageArchiveSize);
  if (!cursor->readWord(&h.FileCount) || h.FileCount < 0) return HeaderCheck::corrupt(kErrorFileCount);
  if (!cursor->readWord(&h.DataSize) || h.DataSize < 0) return HeaderCheck::corrupt(kErrorDataSize);
  if (!cursor->readWord(&h.DataChecksum)) return HeaderCheck::corrupt(kErrorDataSize);

  // FileCount has no limit of its own; the section's size bounds the table.
  if (cursor->remaining() / 4 < h.FileCount) {
    // Entries that are there are still checked first, in order, so a bad
    // entry before the end is reported as such.
    std::int32_t size = 0;
    while (cursor->readWord(&size))
      if (!inRange(size, 0, kMaxFileSize)) return HeaderCheck::corrupt(kErrorFileSize);
    return HeaderCheck::corrupt(kErrorFileSize);
  }
  // Sized by construction (the list is fresh): resize brings growth code of its own.
  std::vector<std::int32_t>(static_cast<std::size_t>(h.FileCount)).swap(h.FileSizes);
  for (std::int32_t& size : h.FileSizes) {
    cursor->readWord(&size);
    if (!inRange(size, 0, kMaxFileSize)) return HeaderCheck::corrupt(kErrorFileSize);
  }

  if (!cursor->readBytes(h.SettingsPackedSize, packedSettings)) return HeaderCheck::corrupt(kErrorSettingsPackedSize);
  *header = static_cast<ArchiveHeader&&>(h);
  return {};
}
