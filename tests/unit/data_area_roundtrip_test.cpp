// The data-area writer against the installer's reader: many files in many
// chunks, packed and plain, cut at every possible offset, plus the checks
// at the end of the extraction.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/data_area.h"
#include "archive/data_area_errors.h"
#include "archive/unpack.h"
#include "builder/data_writer.h"
#include "builder/encoder.h"
#include "tests/unit/data_area_bytes.h"

namespace {

// The tests turn builder::InputFile lists, or chunks put together by hand, into data area bytes,
// and hand those to extractFilesFrom through the fixture's extract(). The extraction calls capture
// for each file it accepts, and capture appends a copy to the vector that the global sink points
// to. SetUp has to set sink and the status hook before a test extracts anything. The tests then
// compare the copies with the input, or the returned code and the number of files with what a
// damaged or wrongly cut area should give. The last tests cover splitDataArea without any
// extraction.
struct Extracted {
  FileRecordFields fields;
  std::string bytes;
  FileTarget target;
};
std::vector<Extracted>* sink = nullptr;

// Copies the content by pointer and size, so zero bytes survive and the comparison after the run
// does not depend on the record's memory. It returns true for every file, so a failure code comes
// from the extraction's own checks.
bool capture(const FileRecord& record, const FileTarget& target) {
  sink->push_back({record, std::string(reinterpret_cast<const char*>(record.bytes), record.size), target});
  return true;
}

int chunkStatusShown = 0;
// Counts only status 29, which the packed test expects once for each chunk.
void countStatus(int number) {
  if (number == 29) ++chunkStatusShown;
}

class DataAreaRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    sink = &extracted;
    chunkStatusShown = 0;
    // Starting from a fresh DataAreaUi drops hooks set elsewhere; the reset must come before
    // showStatus is assigned.
    dataAreaUi = DataAreaUi();
    dataAreaUi.showStatus = countStatus;
  }
  void TearDown() override { dataAreaUi = DataAreaUi(); }

  // The area is a view into bytes, not a copy, so the string must live until the call returns.
  // sizes has one entry for each file to extract. The vector is cleared first, so after several
  // calls in one test it holds the last run only.
  int extract(const std::string& bytes, const std::vector<std::int32_t>& sizes, bool packed, bool checks = true) {
    AssembledDataArea area;
    area.view = reinterpret_cast<const std::uint8_t*>(bytes.data());
    area.size = static_cast<std::int32_t>(bytes.size());
    ExtractionContext context;
    context.fileSizes = sizes;
    context.packed = packed;
    context.testChecksums = checks;
    context.folders.installDir = "C:\\Product";
    context.takeFile = capture;
    extracted.clear();
    return extractFilesFrom(area, context);
  }

  std::vector<Extracted> extracted;
};

// The same seed gives the same files in every run. The fields change with different divisors of i,
// so flags, attributes, folders and texts meet in many combinations.
std::vector<builder::InputFile> sampleFiles(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<builder::InputFile> files;
  for (int i = 0; i < count; ++i) {
    builder::InputFile file;
    file.FileName = "dir" + std::to_string(i % 7) + "\\file" + std::to_string(i) + ".dat";
    file.DestinationKind = (i % 3 == 0) ? 5 : 0;
    file.FileFlags = (i % 4 == 0) ? kFileStartMenuShortcut : 0;
    file.FileAttributes = (i % 5 == 0) ? 0x1 : kKeepFileAttributes;
    // Days stop at 28, so each date exists in every month.
    file.FileTime = {2000 + i % 24, 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60};
    file.FileText = i % 2 ? "1.2." + std::to_string(i) : "";
    file.ShortcutIcon = "icon" + std::to_string(i);
    file.ShortcutArguments = i % 3 ? "/x" : "";
    // Every tenth file has up to 19999 bytes, enough to cross several chunks; the others stay
    // below 700 and may be empty.
    const std::size_t size = random() % (i % 10 == 0 ? 20000 : 700);
    // Odd files get noise, even files text that packs well. The phrase has 23 characters, so b %
    // 23 never reaches its terminating zero.
    for (std::size_t b = 0; b < size; ++b)
      file.bytes += static_cast<char>(i % 2 ? random() : "some text that repeats "[b % 23]);
    files.push_back(file);
  }
  return files;
}

void expectSame(const std::vector<builder::InputFile>& files, const std::vector<Extracted>& out) {
  // The loop indexes out by the position in files, so a differing count has to stop this function
  // first.
  ASSERT_EQ(out.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].FileName);
    EXPECT_EQ(out[i].fields.FileName, files[i].FileName);
    EXPECT_EQ(out[i].bytes, files[i].bytes);
    EXPECT_EQ(out[i].fields.DestinationKind, files[i].DestinationKind);
    EXPECT_EQ(out[i].fields.FileFlags, files[i].FileFlags);
    EXPECT_EQ(out[i].fields.FileAttributes, files[i].FileAttributes);
    EXPECT_EQ(out[i].fields.FileTime.minute, files[i].FileTime.minute);
    EXPECT_EQ(out[i].fields.FileText, files[i].FileText);
    // The icon comes back only for a file with a shortcut flag. File 1 has flags 0 and the icon
    // "icon1", so an empty string is expected.
    EXPECT_EQ(out[i].fields.ShortcutIcon, files[i].FileFlags & kFileShortcutMask ? files[i].ShortcutIcon : "");
    EXPECT_EQ(out[i].fields.ShortcutArguments, files[i].ShortcutArguments);
    EXPECT_EQ(out[i].target.path, "C:\\Product\\" + files[i].FileName);
  }
}

TEST_F(DataAreaRoundTrip, ManyFilesInManyPackedChunks) {
  const auto files = sampleFiles(150, 1);
  builder::DataAreaOptions options;
  options.chunkSize = 8192;
  options.level = builder::PackLevel::Fast;
  options.jobs = 4;
  builder::DataArea area;
  std::string error;
  ASSERT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;
  // Makes sure the files really spread over many chunks; with one or two the test would prove
  // little.
  EXPECT_GT(area.chunkCount, 10u);
  EXPECT_EQ(area.checksum, ArchiveChecksum(area.bytes));
  ASSERT_EQ(extract(area.bytes, area.fileSizes, true), 0);
  expectSame(files, extracted);
  EXPECT_EQ(chunkStatusShown, static_cast<int>(area.chunkCount));
}

TEST_F(DataAreaRoundTrip, SameBytesWhateverTheNumberOfThreads) {
  // Chunks packed by several threads may finish in any order, but the bytes written must not
  // depend on that.
  const auto files = sampleFiles(60, 2);
  builder::DataAreaOptions options;
  options.chunkSize = 4096;
  options.level = builder::PackLevel::Fast;
  builder::DataArea one, many;
  std::string error;
  options.jobs = 1;
  ASSERT_TRUE(builder::buildDataArea(files, options, &one, &error)) << error;
  options.jobs = 8;
  ASSERT_TRUE(builder::buildDataArea(files, options, &many, &error)) << error;
  EXPECT_EQ(one.bytes, many.bytes);
}

// Small chunk sizes put a cut at every offset of a length word and of a
// record; the reader must still find every record.
TEST_F(DataAreaRoundTrip, CutsNeverSplitALengthWord) {
  auto files = sampleFiles(12, 3);
  // size % 40 is never more than size, so resize only cuts and never pads with zeros.
  for (auto& file : files) file.bytes.resize(file.bytes.size() % 40);
  for (std::size_t chunkSize = 16; chunkSize < 16 + 24; ++chunkSize) {
    SCOPED_TRACE(chunkSize);
    builder::DataAreaOptions options;
    // Left plain so that the chunk size acts directly on the record bytes. The 24 sizes from 16 to
    // 39 move the cuts past the short records step by step.
    options.packed = false;
    options.chunkSize = chunkSize;
    builder::DataArea area;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;
    ASSERT_EQ(extract(area.bytes, area.fileSizes, false), 0);
    expectSame(files, extracted);
  }
}

// The packed flag is one for the whole archive: a chunk is packed even
// when packing does not pay off.
TEST_F(DataAreaRoundTrip, IncompressibleChunkIsPackedToo) {
  std::vector<builder::InputFile> files(1);
  files[0].FileName = "noise.bin";
  std::mt19937 random(4);
  for (int i = 0; i < 3000; ++i) files[0].bytes += static_cast<char>(random());
  builder::DataArea area;
  std::string error;
  ASSERT_TRUE(builder::buildDataArea(files, builder::DataAreaOptions(), &area, &error)) << error;
  std::uint32_t magic;
  // The packed block starts after the chunk's first 8 bytes, with the magic as its first word.
  // memcpy reads it without needing an aligned address.
  std::memcpy(&magic, area.bytes.data() + 8, 4);
  EXPECT_EQ(magic, kPackedBlockMagic);
  ASSERT_EQ(extract(area.bytes, area.fileSizes, true), 0);
  EXPECT_EQ(extracted.at(0).bytes, files[0].bytes);
}

TEST_F(DataAreaRoundTrip, NoFilesNoBytes) {
  builder::DataArea area;
  std::string error;
  ASSERT_TRUE(builder::buildDataArea({}, builder::DataAreaOptions(), &area, &error));
  EXPECT_TRUE(area.bytes.empty());
  EXPECT_EQ(area.chunkCount, 0u);
  // An area of zero bytes with no file sizes is a success, even with the packed flag set.
  EXPECT_EQ(extract("", {}, true), 0);
  EXPECT_TRUE(extracted.empty());
}

TEST(DataWriter, RefusesWhatTheFormatCannotCarry) {
  struct Case {
    const char* name;
    void (*change)(builder::InputFile&);
  };
  // The strings with a zero inside are built with an explicit length; from the literal alone they
  // would end at the zero and the case would test nothing.
  const Case cases[] = {
      {"EmptyName", [](builder::InputFile& f) { f.FileName.clear(); }},
      {"ZeroInName", [](builder::InputFile& f) { f.FileName = std::string("a\0b", 3); }},
      {"ZeroInFolder", [](builder::InputFile& f) { f.DestinationFolder = std::string("x\0\\", 3); }},
      {"ZeroInText", [](builder::InputFile& f) { f.FileText = std::string("1\0", 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<builder::InputFile> files(1);
    // A valid name comes first, so the change that follows is the only reason for a refusal.
    files[0].FileName = "a.txt";
    c.change(files[0]);
    builder::DataArea area;
    std::string error;
    EXPECT_FALSE(builder::buildDataArea(files, builder::DataAreaOptions(), &area, &error));
    EXPECT_FALSE(error.empty());
  }
}

// --- Checks of the extraction --------------------------------------------------

using data_area_bytes::chunk;
using data_area_bytes::word;
// The length word counts the encoded record without itself.
std::string record(const std::string& name, const std::string& bytes, std::int32_t kind = 0) {
  builder::InputFile file;
  file.FileName = name;
  file.DestinationKind = kind;
  const std::string r = builder::encodeFileRecord(file, bytes);
  return word(static_cast<std::uint32_t>(r.size())) + r;
}

// sizes tells the extraction how many files to expect and how long each is. installed counts the
// files that reached capture before the run ended, so a late error still leaves the earlier files
// counted.
struct ExtractCase {
  const char* name;
  std::string area;
  std::vector<std::int32_t> sizes;
  int code;
  std::size_t installed;
};


class ExtractionChecks : public DataAreaRoundTrip, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(ExtractionChecks, EndsWith) {
  EXPECT_EQ(extract(GetParam().area, GetParam().sizes, false), GetParam().code);
  EXPECT_EQ(extracted.size(), GetParam().installed);
}

// The contents are 5 and 6 bytes long, which is where the sizes {5, 6} below come from.
const std::string one = record("a.txt", "alpha");
const std::string two = record("b.txt", "bravo!");

// A record may run over two chunks: the cut at 9 falls after the 4-byte length word and 5 record
// bytes. A cut inside a length word is an error. The sizes decide when reading stops: with {5}, a
// second record in the same chunk gives kErrorRecordsLeftOver, and in a chunk of its own
// kErrorDataLeftUnread. 0xFFFFFFF0 is -16 as a signed length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractionChecks,
    ::testing::Values(
        ExtractCase{"Exact", chunk(one) + chunk(two), {5, 6}, 0, 2},
        ExtractCase{"RecordOverTwoChunks", chunk(one.substr(0, 9)) + chunk(one.substr(9) + two), {5, 6}, 0, 2},
        ExtractCase{"ByteAfterLastChunk", chunk(one) + "x", {5}, kErrorDataLeftUnread, 1},
        ExtractCase{"ChunkLeftUnread", chunk(one) + chunk(two), {5}, kErrorDataLeftUnread, 1},
        ExtractCase{"RecordBytesLeftOver", chunk(one + "xy"), {5}, kErrorRecordsLeftOver, 1},
        ExtractCase{"NextRecordLeftOver", chunk(one + two), {5}, kErrorRecordsLeftOver, 1},
        ExtractCase{"TooFewChunks", chunk(one), {5, 6}, kErrorChunkLength, 1},
        ExtractCase{"SplitLengthWord", chunk(one + two.substr(0, 2)) + chunk(two.substr(2)), {5, 6},
                    kErrorChunkLength, 1},
        ExtractCase{"NegativeRecordLength", chunk(word(0xFFFFFFF0u) + "abcd") + chunk(one), {5},
                    kErrorChunkLength, 0},
        ExtractCase{"WrongFileSize", chunk(one), {4}, kErrorFileChecksum, 0},
        ExtractCase{"KindWithoutFolder", chunk(record("c.txt", "c", 3)), {1}, kErrorNoDefaultFolder, 0},
        ExtractCase{"EmptyName", chunk(record("", "c")), {1}, kErrorFileName, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataAreaRoundTrip, DamagedChunkOfAPackedArea) {
  std::string block;
  ASSERT_TRUE(builder::packBlock(one, builder::PackLevel::Fast, block));
  std::string area = chunk(block);
  // The intact block must extract first, so the failures below come from the changed bit alone.
  EXPECT_EQ(extract(area, {5}, true), 0);
  // 8 bytes of chunk header and 4 of block magic come before this field.
  area[8 + 4] = static_cast<char>(area[8 + 4] ^ 0x01);  // the block's unpacked size
  EXPECT_EQ(extract(area, {5}, true), kErrorChunkChecksum);
  // With checksums off the damage gets as far as the unpacker, which has to notice the wrong size
  // itself.
  EXPECT_EQ(extract(area, {5}, true, false), kErrorChunkUnpack);
}

// --- Volumes -----------------------------------------------------------------

TEST(VolumeSplit, SplitsAndNumbersTheVolumes) {
  std::string area;
  // Each byte equals its position, so a part cut at a wrong offset cannot compare equal.
  for (int i = 0; i < 100; ++i) area += static_cast<char>(i);
  builder::VolumeSplit split;
  std::string error;
  // A volume of 34 bytes has 4 for the sequence word and 30 for data, so 100 bytes split into 30
  // in the setup, then 30, 30 and 10. Sequence words count up from 7.
  ASSERT_TRUE(builder::splitDataArea(area, 30, 34, 7, &split, &error)) << error;
  EXPECT_EQ(split.inSetup, area.substr(0, 30));
  ASSERT_EQ(split.volumes.size(), 3u);
  EXPECT_EQ(split.volumes[0], word(7) + area.substr(30, 30));
  EXPECT_EQ(split.volumes[1], word(8) + area.substr(60, 30));
  EXPECT_EQ(split.volumes[2], word(9) + area.substr(90));

  // A setup limit of -1 keeps the whole area in the setup, whatever the volume size. split is
  // reused, so the three earlier volumes must be gone.
  ASSERT_TRUE(builder::splitDataArea(area, -1, 10, 0, &split, &error));
  EXPECT_EQ(split.inSetup, area);
  EXPECT_TRUE(split.volumes.empty());
  // Here -1 is the volume size: one volume takes everything.
  ASSERT_TRUE(builder::splitDataArea(area, 0, -1, 0, &split, &error));
  EXPECT_EQ(split.inSetup, "");
  ASSERT_EQ(split.volumes.size(), 1u);
  EXPECT_EQ(split.volumes[0], word(0) + area);
  // Four bytes hold the sequence word and leave no room for data.
  EXPECT_FALSE(builder::splitDataArea(area, 10, 4, 0, &split, &error));
  EXPECT_EQ(builder::volumeFileName("DISK", 2), "DISK2.ZOR");
}

}  // namespace
