#include "archive/uninstaller_image.h"

#include <cstring>

#include "archive/archive_errors.h"
#include "archive/checksum.h"
#include "archive/flags.h"
#include "archive/pe_checksum.h"
#include "sg_core/little_endian.h"

namespace {

// ImageChecksum covers the file from this offset up to the section; the
// builder sums the same range.
constexpr std::int64_t kImageChecksumStart = 348;
constexpr std::int64_t kSectionHeaderSize = 40;
constexpr std::int64_t kNumberOfSectionsField = 6;
constexpr std::int64_t kSizeOfInitializedDataField = 32;
constexpr std::int64_t kSizeOfImageField = 80;
constexpr std::int64_t kPointerToRawDataField = 20;
// The optional header follows the PE signature and file header; its data
// directories start at a place that depends on its magic (PE32 or PE32+),
// and the fourth of them (counted from 0) is the certificate table.
constexpr std::int64_t kOptionalHeader = 24;
constexpr std::uint32_t kPe32PlusMagic = 0x20B;
constexpr std::int64_t kPe32Directories = 96;
constexpr std::int64_t kPe32PlusDirectories = 112;
constexpr std::uint32_t kSecurityDirectory = 4;
constexpr std::int64_t kDirectorySize = 8;

bool fits(const std::string& image, std::int64_t offset, std::int64_t length) {
  return offset >= 0 && length >= 0 && offset + length <= static_cast<std::int64_t>(image.size());
}

std::uint32_t load32(const std::string& image, std::int64_t offset) {
  return LoadLittleEndian32(image, static_cast<std::size_t>(offset));
}

void store(std::string* image, std::int64_t offset, std::uint32_t value, int bytes) {
  if (!fits(*image, offset, bytes)) return;  // patches outside the copy are skipped
  for (int i = 0; i < bytes; ++i) (*image)[static_cast<std::size_t>(offset + i)] = static_cast<char>(value >> (8 * i));
}

void reduce32(std::string* image, std::int64_t offset, std::uint32_t amount) {
  if (fits(*image, offset, 4)) store(image, offset, load32(*image, offset) - amount, 4);
}

// A signature covers the setup it was made for, not the uninstaller cut out
// of it: the certificate table entry would point at bytes that moved (or past
// the end), so the entry is cleared and the certificate, when it lies behind
// the section (where signing tools append it), is cut out with it.
void dropCertificateTable(std::string* image, const SetupSection& s, std::int64_t tailOffset,
                          std::int64_t ownFileSize) {
  const std::int64_t optional = s.peHeaderOffset + kOptionalHeader;
  if (!fits(*image, optional, 2)) return;
  const std::uint32_t magic = load32(*image, optional) & 0xFFFF;
  const std::int64_t directories = optional + (magic == kPe32PlusMagic ? kPe32PlusDirectories : kPe32Directories);
  const std::int64_t entry = directories + kSecurityDirectory * kDirectorySize;
  if (!fits(*image, directories - 4, 4) || load32(*image, directories - 4) <= kSecurityDirectory) return;
  if (entry + kDirectorySize > optional + s.optionalHeaderSize || !fits(*image, entry, kDirectorySize)) return;
  const std::int64_t certificateOffset = load32(*image, entry);
  const std::int64_t certificateSize = load32(*image, entry + 4);
  if (certificateOffset == 0 && certificateSize == 0) return;
  store(image, entry, 0, 4);
  store(image, entry + 4, 0, 4);
  if (certificateSize > 0 && certificateOffset >= tailOffset && certificateOffset + certificateSize <= ownFileSize) {
    const std::int64_t at = certificateOffset - (tailOffset - s.sectionRawOffset);
    image->erase(static_cast<std::size_t>(at), static_cast<std::size_t>(certificateSize));
  }
}

}  // namespace

int buildUninstallerImage(ImageReader* file, const UninstallerImageInput& input, std::string* image) {
  const SetupSection& s = input.section;
  const std::int64_t rawOffset = s.sectionRawOffset;
  const std::uint32_t rawSize = static_cast<std::uint32_t>(s.sectionRawSize);

  // 1. Everything before the section.
  if (rawOffset < 0 || rawOffset > input.ownFileSize) return kErrorImageRead;
  std::string copy(static_cast<std::size_t>(rawOffset), '\0');
  if (rawOffset > 0 && !file->readAt(0, &copy[0], static_cast<std::int32_t>(rawOffset))) return kErrorImageRead;

  // 2. Unchanged since the builder wrote it (only when the author asked for it).
  if (input.flagWord2 & kWord2TestDataChecksums) {
    const std::int64_t length = static_cast<std::int64_t>(copy.size()) - kImageChecksumStart;
    const std::uint32_t sum = length > 0 ? ArchiveChecksum(copy.data() + kImageChecksumStart, length) : ChecksumSeed;
    if (sum != input.imageChecksum) return kErrorImageChecksum;
  }

  // 3. Whatever follows the section in the file.
  const std::int64_t tailOffset = rawOffset + s.sectionRawSize;
  const std::int64_t tail = static_cast<std::int64_t>(input.ownFileSize) - tailOffset;
  // A SizeOfRawData beyond 2 GiB would point the tail back into the file.
  if (tail > 0 && s.sectionRawSize < 0) return kErrorImageTailRead;
  if (tail > 0) {
    const std::size_t start = copy.size();
    copy.resize(start + static_cast<std::size_t>(tail));
    if (!file->readAt(tailOffset, &copy[start], static_cast<std::int32_t>(tail))) return kErrorImageTailRead;
  }

  // 4. Header fields that counted the section.
  store(&copy, s.peHeaderOffset + kNumberOfSectionsField, static_cast<std::uint32_t>(s.sectionCount - 1), 2);
  reduce32(&copy, s.peHeaderOffset + kSizeOfInitializedDataField, rawSize);
  reduce32(&copy, s.peHeaderOffset + kSizeOfImageField, rawSize);

  // 5. Take the section's header out of the table: every slot from the
  // .setup one to the slot after the last header receives the 40 bytes that
  // follow it. The moved headers keep pointing at their data, which now
  // starts SizeOfRawData bytes earlier.
  const std::int64_t firstSlot = s.setupHeaderOffset;
  const std::int64_t slots = static_cast<std::int64_t>(s.sectionCount) - s.setupSectionIndex + 1;
  if (slots < 1 || !fits(copy, firstSlot, (slots + 1) * kSectionHeaderSize)) return kErrorImageRead;
  for (std::int64_t i = s.setupSectionIndex, slot = firstSlot; i <= s.sectionCount; ++i, slot += kSectionHeaderSize) {
    std::memmove(&copy[static_cast<std::size_t>(slot)], &copy[static_cast<std::size_t>(slot + kSectionHeaderSize)],
                 kSectionHeaderSize);
    if (i < s.sectionCount - 1) reduce32(&copy, slot + kPointerToRawDataField, rawSize);
  }

  dropCertificateTable(&copy, s, tailOffset, input.ownFileSize);

  // 6. The author's patch, only when it lies wholly inside the image.
  if (!input.patchBytes.empty() && fits(copy, input.patchOffset, static_cast<std::int64_t>(input.patchBytes.size())))
    std::memcpy(&copy[static_cast<std::size_t>(input.patchOffset)], input.patchBytes.data(), input.patchBytes.size());

  // The file checksum of the finished bytes: the one the setup carried
  // counted the section (and a signature), so it is stale in the copy.
  const std::int64_t checksumField = s.peHeaderOffset + static_cast<std::int64_t>(kPeChecksumField);
  if (fits(copy, checksumField, 4))
    store(&copy, checksumField, PeFileChecksum(copy, static_cast<std::size_t>(checksumField)), 4);

  image->swap(copy);
  return 0;
}
