// libFuzzer target: a whole setup executable from bytes, read the way the
// installer reads its own file: the .setup section in the PE headers, the
// archive header with FileSizes, the scrambled packed settings, the
// settings block, then the data area's chunks and file records.
//
// Each input is read twice. The strict pass keeps every check, as the
// installer does. The lenient pass takes each checksum as the one the bytes
// have, so that mutations of a real setup get past the checksums and reach
// the settings fields, the chunk decoder and the record reader behind them.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "archive/archive_cursor.h"
#include "archive/checksum.h"
#include "archive/descramble.h"
#include "archive/flags.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/record_walk.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"

namespace {

// A few packed bytes can announce gigabytes of byte runs; the fuzzer
// explores the reader, not the allocator.
constexpr std::uint32_t kMaxUnpackedSettings = 4u << 20;
constexpr std::uint32_t kMaxUnpackedChunk = 16u << 20;

std::uint32_t load32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + i]);
  return v;
}

// False when a packed chunk of the area announces more than
// kMaxUnpackedChunk bytes. The chunks are found as the installer finds them:
// a length word, a check word and the stored bytes, one after the other.
bool chunksFitTheFuzzer(const std::uint8_t* area, std::int32_t size, bool packed) {
  if (!packed) return true;
  std::int64_t at = 0;
  while (size - at >= 8) {
    std::int32_t length;
    std::memcpy(&length, area + at, 4);
    at += 8;
    if (length < 1 || length > size - at) return true;
    std::uint32_t announced = 0;
    if (length >= 8) std::memcpy(&announced, area + at + 4, 4);
    if (announced > kMaxUnpackedChunk) return false;
    at += length;
  }
  return true;
}

std::string asFolders(const std::string& text) { return "C:\\Vars\\" + text; }

// Touches every byte of each file handed over, so that a record pointing
// outside the data area shows up under AddressSanitizer.
void onFile(void* context, const FileRecord& record, const FileTarget& target) {
  std::uint32_t& sum = *static_cast<std::uint32_t*>(context);
  for (std::int32_t i = 0; i < record.size; ++i) sum += record.bytes[i];
  if (target.path.empty()) __builtin_trap();
}

void readSetup(const std::uint8_t* data, std::size_t size, bool lenient) {
  MemoryImageReader file(data, size);
  SetupSection section;
  if (findSetupSection(&file, &section) != 0) return;
  const std::uint64_t rawOffset = static_cast<std::uint32_t>(section.sectionRawOffset);
  if (rawOffset > size) return;
  std::uint64_t rawSize = static_cast<std::uint32_t>(section.sectionRawSize);
  if (rawOffset + rawSize > size) rawSize = size - rawOffset;
  const std::uint8_t* base = data + rawOffset;

  ArchiveCursor cursor(base, static_cast<std::size_t>(rawSize));
  ArchiveHeader header;
  std::string block;
  if (!readArchiveHeader(&cursor, &header, &block).ok()) return;
  const std::int64_t dataStart = cursor.offset();
  if (dataStart < 0 || static_cast<std::uint64_t>(dataStart) > rawSize) __builtin_trap();

  descramble(&block, header.SettingsCheck);
  if (block.size() < 8 || load32(block, 4) > kMaxUnpackedSettings) return;
  if (!unpackBlock(&block)) return;
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = lenient ? ArchiveChecksum(block) : header.SettingsCheck;
  context.ownFileSize = static_cast<std::int64_t>(size);
  context.applyReadActions = false;
  Settings settings;
  if (readSettings(&stream, context, &settings) != kSettingsOk) return;

  // The data area: the bytes behind the settings, up to the archive's end
  // in the image or the file's end; anything short of DataSize would come
  // from volumes, which an input does not have.
  if (header.DataSize < 0) return;
  const std::uint64_t begin = rawOffset + static_cast<std::uint64_t>(dataStart);
  std::uint64_t end = settings.ReadDataFromFile
                          ? size
                          : rawOffset + std::min<std::uint64_t>(header.ImageArchiveSize < 0 ? 0 : header.ImageArchiveSize,
                                                                rawSize);
  if (end < begin || end - begin < static_cast<std::uint64_t>(header.DataSize)) return;
  const std::uint8_t* area = data + begin;
  if (!lenient && ArchiveChecksum(area, header.DataSize) != header.DataChecksum) return;

  if (!chunksFitTheFuzzer(area, header.DataSize, settings.ProductFlags.word1Has(kWord1PackedData))) return;

  TargetFolders folders;
  folders.installDir = "C:\\Install";
  folders.sharedPath = "C:\\Shared";
  folders.fontsFolder = "C:\\Windows\\Fonts";
  folders.systemFolder = "C:\\Windows\\System32";
  folders.dataFolder = "C:\\Install\\uninstall";
  folders.expandFolderVariables = asFolders;
  std::uint32_t sum = 0;
  RecordWalk walk;
  walk.data = area;
  walk.size = header.DataSize;
  walk.fileSizes = &header.FileSizes;
  walk.testChecksums = !lenient && settings.ProductFlags.word2Has(kWord2TestDataChecksums);
  walk.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  walk.folders = &folders;
  walk.context = &sum;
  walk.onFile = onFile;
  walkFileRecords(walk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readSetup(data, size, false);
  readSetup(data, size, true);
  return 0;
}
