#include "builder/archive_writer.h"

#include "archive/checksum.h"
#include "archive/descramble.h"
#include "archive/header.h"
#include "builder/pe_writer.h"
#include "sg_core/little_endian.h"

namespace builder {

namespace {

// Word index of ImageChecksum in the header.
constexpr std::size_t kImageChecksumWord = 4;

void putWord(std::string& out, std::uint32_t v) { out += LittleEndian32Bytes(v); }

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The archive up to its data area: header, FileSizes and the scrambled
// packed settings. The data area follows it unchanged, so it is copied only
// where the archive finally goes.
bool writeArchiveHead(const ArchiveInput& input, std::string* head, ArchiveSummary* summary,
                      std::string* error) {
  head->clear();
  for (std::size_t i = 0; i < input.fileSizes.size(); ++i) {
    if (input.fileSizes[i] < 0 || input.fileSizes[i] > kMaxFileSize)
      return fail(error, "file " + std::to_string(i) + ": size " + std::to_string(input.fileSizes[i]) +
                             " outside 0..1073741824");
  }
  if (input.fileSizes.size() > 0x7FFFFFFF) return fail(error, "too many files");
  const std::int64_t dataSize = input.dataSize >= 0 ? input.dataSize : static_cast<std::int64_t>(input.dataArea.size());
  if (dataSize > 0x7FFFFFFF || dataSize < static_cast<std::int64_t>(input.dataArea.size()))
    return fail(error, "data area size " + std::to_string(dataSize) + " invalid");

  // The check word is the unpacked block's checksum and also scrambles the
  // packed block.
  const std::uint32_t check = ArchiveChecksum(input.settingsBlock);
  std::string packed;
  if (!packBlock(input.settingsBlock, input.level, packed)) return fail(error, "settings block too large");
  if (packed.size() >= static_cast<std::size_t>(kSettingsPackedSizeLimit))
    return fail(error, "packed settings block of " + std::to_string(packed.size()) +
                           " bytes exceeds the limit of 52428799");
  descramble(&packed, check);

  const std::size_t headerSize = 9 * 4 + 4 * input.fileSizes.size();
  const std::uint64_t imageArchiveSize =
      static_cast<std::uint64_t>(headerSize) + packed.size() + input.dataArea.size();
  if (imageArchiveSize > 0x7FFFFFFF) return fail(error, "archive exceeds 2 GiB");

  ArchiveSummary s;
  s.settingsPackedSize = static_cast<std::int32_t>(packed.size());
  s.settingsCheck = check;
  s.imageArchiveSize = static_cast<std::int32_t>(imageArchiveSize);
  s.dataSize = static_cast<std::int32_t>(dataSize);
  s.dataChecksum = input.hasDataChecksum ? input.dataChecksum : ArchiveChecksum(input.dataArea);

  std::string out;
  out.reserve(headerSize + packed.size());
  putWord(out, kArchiveMagic);
  putWord(out, static_cast<std::uint32_t>(kArchiveFormatVersion));
  putWord(out, static_cast<std::uint32_t>(s.settingsPackedSize));
  putWord(out, s.settingsCheck);
  putWord(out, 0);  // ImageChecksum: known only once the section is in place
  putWord(out, static_cast<std::uint32_t>(s.imageArchiveSize));
  putWord(out, static_cast<std::uint32_t>(input.fileSizes.size()));
  putWord(out, static_cast<std::uint32_t>(s.dataSize));
  putWord(out, s.dataChecksum);
  for (std::int32_t size : input.fileSizes) putWord(out, static_cast<std::uint32_t>(size));
  out += packed;
  head->swap(out);
  *summary = s;
  return true;
}

}  // namespace

bool writeArchive(const ArchiveInput& input, std::string* archive, ArchiveSummary* summary,
                  std::string* error) {
  archive->clear();
  std::string head;
  ArchiveSummary s;
  if (!writeArchiveHead(input, &head, &s, error)) return false;
  head.reserve(head.size() + input.dataArea.size());
  head += input.dataArea;
  archive->swap(head);
  if (summary) *summary = s;
  return true;
}

bool writeSetup(const std::string& stub, const ArchiveInput& input, std::string* setup,
                ArchiveSummary* summary, std::string* error) {
  setup->clear();
  ArchiveSummary s;
  std::string head;
  if (!writeArchiveHead(input, &head, &s, error)) return false;
  std::string out;
  SetupSectionPlacement place;
  if (!addSetupSection(stub, {head, input.dataArea}, &out, &place, error)) return false;
  if (place.rawOffset < kImageChecksumStart) return fail(error, "the stub is too small");
  s.archiveOffset = place.rawOffset;
  s.imageChecksum = ArchiveChecksum(out.data() + kImageChecksumStart, place.rawOffset - kImageChecksumStart);
  const std::size_t at = place.rawOffset + 4 * kImageChecksumWord;
  StoreLittleEndian32(reinterpret_cast<std::uint8_t*>(&out[at]), s.imageChecksum);
  // The file checksum comes last, over the final bytes; where its field lies
  // inside the ImageChecksum range it stays zero, since filling it would
  // change that sum.
  PeInfo pe;
  if (readPeInfo(out, &pe, nullptr) && peChecksumOffset(pe) + 4 <= kImageChecksumStart) writePeChecksum(pe, out);
  setup->swap(out);
  if (summary) *summary = s;
  return true;
}

}  // namespace builder
