#include "builder/pe_writer.h"

#include <cstring>

#include "archive/pe_checksum.h"

namespace builder {

namespace {

// Offsets from the PE signature.
constexpr std::uint32_t kNumberOfSections = 6;
constexpr std::uint32_t kSizeOfOptionalHeader = 20;
constexpr std::uint32_t kOptionalHeader = 24;
// Offsets from the optional header (the same in PE32 and PE32+).
constexpr std::uint32_t kOptMagic = 0;
constexpr std::uint32_t kOptSizeOfInitializedData = 8;
constexpr std::uint32_t kOptSectionAlignment = 32;
constexpr std::uint32_t kOptFileAlignment = 36;
constexpr std::uint32_t kOptSizeOfImage = 56;
constexpr std::uint32_t kOptSizeOfHeaders = 60;
constexpr std::uint32_t kOptCheckSum = 64;
// Section header fields.
constexpr std::uint32_t kSectionHeaderSize = 40;
constexpr std::uint32_t kSecVirtualSize = 8;
constexpr std::uint32_t kSecVirtualAddress = 12;
constexpr std::uint32_t kSecSizeOfRawData = 16;
constexpr std::uint32_t kSecPointerToRawData = 20;
constexpr std::uint32_t kSecCharacteristics = 36;

// The installer reads only the low 16 bits of e_lfanew and refuses values
// outside this range; its uninstaller image also moves the 80 bytes behind
// the section table, which must therefore lie before the section's data.
constexpr std::uint32_t kMinPeOffset = 64;
constexpr std::uint32_t kMaxPeOffset = 4096;
// Together with the new 40-byte header, this requires 120 bytes between the end of the old section
// table and the new section's data.
constexpr std::uint32_t kBytesMovedBehindTable = 80;
// The installer refuses executables with fewer or more sections.
constexpr std::uint32_t kMinSectionsWithSetup = 4;
// Both limits count the new section, so a stub must bring 3 to 98 of its own.
constexpr std::uint32_t kMaxSectionsWithSetup = 99;

// Little-endian and without a bounds check; `bytes` is at most 4. It starts at the highest byte:
// 0B 02 gives 2 first, then 0x20B.
std::uint32_t load(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Overwrites bytes in place and never grows the string, so the field must already exist.
void store(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// `a` must not be zero, which readPeInfo ensures for both alignments. The 64-bit sum keeps values
// near 4 GiB from wrapping. For example, 0x1201 aligned to 0x200 gives 0x1400.
std::uint64_t alignUp(std::uint64_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Returns false so that a caller can set the message and leave in one statement; `error` may be
// null.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// `info` is written only on success, after all checks, so a failed call leaves the caller's copy
// as it was.
bool readPeInfo(const std::string& image, PeInfo* info, std::string* error) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z')
    return fail(error, "not an executable: no MZ header");
  PeInfo p;
  p.peHeaderOffset = load(image, 0x3C, 4);
  // This bound also keeps the offset sums below small, so they cannot overflow.
  if (p.peHeaderOffset < kMinPeOffset || p.peHeaderOffset > kMaxPeOffset)
    return fail(error, "PE header offset " + std::to_string(p.peHeaderOffset) + " outside 64..4096");
  const std::size_t pe = p.peHeaderOffset;
  if (pe + kOptionalHeader > image.size() || std::memcmp(image.data() + pe, "PE\0\0", 4) != 0)
    return fail(error, "not a PE image: no PE signature");
  p.sectionCount = static_cast<std::uint16_t>(load(image, pe + kNumberOfSections, 2));
  p.optionalHeaderSize = static_cast<std::uint16_t>(load(image, pe + kSizeOfOptionalHeader, 2));
  const std::size_t opt = pe + kOptionalHeader;
  // The optional header must reach at least through the checksum, 68 bytes in, because the fields
  // up to there are read here or rewritten later.
  if (p.optionalHeaderSize < kOptCheckSum + 4 || opt + p.optionalHeaderSize > image.size())
    return fail(error, "PE optional header truncated");
  const std::uint32_t magic = load(image, opt + kOptMagic, 2);
  if (magic != 0x10B && magic != 0x20B) return fail(error, "unknown PE optional header magic");
  p.sizeOfInitializedData = load(image, opt + kOptSizeOfInitializedData, 4);
  p.sectionAlignment = load(image, opt + kOptSectionAlignment, 4);
  p.fileAlignment = load(image, opt + kOptFileAlignment, 4);
  p.sizeOfImage = load(image, opt + kOptSizeOfImage, 4);
  p.sizeOfHeaders = load(image, opt + kOptSizeOfHeaders, 4);
  // Two powers of two with the section alignment not the smaller: any multiple of the section
  // alignment is then also a multiple of the file alignment, which addSetupSection uses for the
  // raw size.
  if (!isPowerOfTwo(p.fileAlignment) || !isPowerOfTwo(p.sectionAlignment) ||
      p.sectionAlignment < p.fileAlignment)
    return fail(error, "PE alignments invalid");
  p.sectionTableOffset = static_cast<std::uint32_t>(opt + p.optionalHeaderSize);
  if (p.sectionTableOffset + static_cast<std::uint64_t>(p.sectionCount) * kSectionHeaderSize > image.size())
    return fail(error, "PE section table truncated");
  *info = p;
  return true;
}

bool addSetupSection(const std::string& stub, std::initializer_list<std::string_view> sectionParts,
                     std::string* out, SetupSectionPlacement* placement, std::string* error) {
  out->clear();
  PeInfo pe;
  if (!readPeInfo(stub, &pe, error)) return false;

  const std::uint32_t newCount = pe.sectionCount + 1u;
  if (newCount < kMinSectionsWithSetup || newCount > kMaxSectionsWithSetup)
    return fail(error, "the stub has " + std::to_string(pe.sectionCount) +
                           " sections; with .setup it needs 4..99 for the installer to accept it");

  // Existing sections: where their data and their images end.
  std::uint64_t firstRaw = stub.size();
  std::uint64_t imageEnd = alignUp(pe.sizeOfHeaders, pe.sectionAlignment);
  for (std::uint32_t i = 0; i < pe.sectionCount; ++i) {
    const std::size_t h = pe.sectionTableOffset + i * kSectionHeaderSize;
    if (std::strncmp(stub.data() + h, kSetupSectionName, 8) == 0)
      return fail(error, "the stub already has a .setup section");
    const std::uint32_t va = load(stub, h + kSecVirtualAddress, 4);
    const std::uint32_t vsize = load(stub, h + kSecVirtualSize, 4);
    const std::uint32_t rawSize = load(stub, h + kSecSizeOfRawData, 4);
    const std::uint32_t raw = load(stub, h + kSecPointerToRawData, 4);
    const std::uint64_t end = static_cast<std::uint64_t>(va) + (vsize > rawSize ? vsize : rawSize);
    if (end > imageEnd) imageEnd = end;
    if (raw != 0 && rawSize != 0 && raw < firstRaw) firstRaw = raw;
  }

  // Room for one more header, plus the bytes the uninstaller image moves
  // behind the table, all of it zero (nothing else lives there).
  const std::uint64_t slot = pe.sectionTableOffset + static_cast<std::uint64_t>(pe.sectionCount) * kSectionHeaderSize;
  std::uint64_t headerRoom = pe.sizeOfHeaders < firstRaw ? pe.sizeOfHeaders : firstRaw;
  if (slot + kSectionHeaderSize > headerRoom)
    return fail(error, "the stub's header area has no room for another section header (section table ends at " +
                           std::to_string(slot) + ", headers end at " + std::to_string(headerRoom) + ")");
  for (std::uint64_t i = slot; i < slot + kSectionHeaderSize; ++i) {
    if (stub[i] != '\0')
      return fail(error, "the stub's header area has no room for another section header (bytes after the "
                         "section table are in use)");
  }

  SetupSectionPlacement place;
  place.headerOffset = static_cast<std::uint32_t>(slot);
  const std::uint64_t rawOffset = alignUp(stub.size(), pe.fileAlignment);
  std::uint64_t dataSize = 0;
  for (std::string_view part : sectionParts) dataSize += part.size();
  const std::uint64_t rawSize = alignUp(dataSize ? dataSize : 1, pe.sectionAlignment);
  const std::uint64_t va = alignUp(imageEnd > pe.sizeOfImage ? imageEnd : pe.sizeOfImage, pe.sectionAlignment);
  if (rawOffset + rawSize > 0x7FFFFFFFu || va + rawSize > 0xFFFFFFFFu)
    return fail(error, "the setup would exceed 2 GiB");
  if (slot + kSectionHeaderSize + kBytesMovedBehindTable > rawOffset)
    return fail(error, "the stub's section table lies too close to the end of the file");
  place.rawOffset = static_cast<std::uint32_t>(rawOffset);
  place.rawSize = static_cast<std::uint32_t>(rawSize);
  place.virtualAddress = static_cast<std::uint32_t>(va);

  std::string result;
  result.reserve(static_cast<std::size_t>(rawOffset + rawSize));
  result = stub;
  result.resize(place.rawOffset, '\0');
  for (std::string_view part : sectionParts) result.append(part);
  result.resize(static_cast<std::size_t>(rawOffset + rawSize), '\0');

  std::memcpy(&result[slot], kSetupSectionName, sizeof kSetupSectionName);
  store(result, slot + kSecVirtualSize, place.rawSize, 4);
  store(result, slot + kSecVirtualAddress, place.virtualAddress, 4);
  store(result, slot + kSecSizeOfRawData, place.rawSize, 4);
  store(result, slot + kSecPointerToRawData, place.rawOffset, 4);
  store(result, slot + kSecCharacteristics, kSetupSectionCharacteristics, 4);

  const std::size_t opt = pe.peHeaderOffset + kOptionalHeader;
  store(result, pe.peHeaderOffset + kNumberOfSections, newCount, 2);
  store(result, opt + kOptSizeOfInitializedData, pe.sizeOfInitializedData + place.rawSize, 4);
  store(result, opt + kOptSizeOfImage, place.virtualAddress + place.rawSize, 4);
  // The old file checksum no longer matches; zero says "not computed"
  // until the caller has the final bytes (writePeChecksum).
  store(result, opt + kOptCheckSum, 0, 4);

  out->swap(result);
  if (placement) *placement = place;
  return true;
}

// `info` may come from the stub: adding the section does not move the PE header, so the offset
// also holds for the finished image.
std::size_t peChecksumOffset(const PeInfo& info) {
  return info.peHeaderOffset + kOptionalHeader + kOptCheckSum;
}

void writePeChecksum(const PeInfo& info, std::string& image) {
  const std::size_t field = peChecksumOffset(info);
  // The field's position is passed along with the image because the checksum is stored inside the
  // very bytes it is computed over.
  store(image, field, PeFileChecksum(image, field), 4);
}

}  // namespace builder
