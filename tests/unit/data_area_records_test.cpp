// The pure layers of the data area: the record assembler, the chunk feeder,
// file records and the target-path rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/chunk_feeder.h"
#include "archive/data_area_errors.h"
#include "archive/file_record_reader.h"
#include "archive/record_assembler.h"
#include "archive/unpack.h"
#include "archive/target_path.h"
#include "builder/data_writer.h"
#include "builder/encoder.h"
#include "tests/unit/data_area_bytes.h"

namespace {

using data_area_bytes::chunk;
using data_area_bytes::lengthPrefixed;
using data_area_bytes::packed;
using data_area_bytes::word;

std::string bytesOf(const RecordBytes& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

std::vector<std::string> takeAll(RecordAssembler& records) {
  std::vector<std::string> out;
  RecordBytes record;
  while (records.takeRecord(&record)) out.push_back(bytesOf(record));
  return out;
}

// The file's size is passed separately from the record, which lets the error cases state a wrong
// one. The bytes in the result point into the record, so the string must outlive them.
int readRecord(const std::string& record, std::int32_t fileSize, FileRecord* out, void (*betweenFields)() = nullptr) {
  return readFileRecord(reinterpret_cast<const std::uint8_t*>(record.data()), record.size(), fileSize, out,
                        betweenFields);
}

// --- RecordAssembler --------------------------------------------------------

struct AssemblerCase {
  const char* name;
  std::vector<std::string> contents;
  std::vector<std::string> records;  // what comes out, in order
  bool leftOver;                     // unread bytes remain afterwards
  std::int64_t atMost = -1;          // what the stream is said to bring; -1: no limit
};

class AssemblerTest : public ::testing::TestWithParam<AssemblerCase> {};

TEST_P(AssemblerTest, YieldsWholeRecordsOnly) {
  RecordAssembler records;
  // The limit has to be known before the first content arrives. The rows without one leave it
  // unset.
  if (GetParam().atMost >= 0) records.expectAtMost(GetParam().atMost);
  for (const std::string& content : GetParam().contents) records.append(content);
  // The records must be taken before hasUnread() is asked, or whole records would count as left
  // over.
  EXPECT_EQ(takeAll(records), GetParam().records);
  EXPECT_EQ(records.hasUnread(), GetParam().leftOver);
}

// Seven bytes: the length 3 in four bytes, then the text. A cut after five bytes therefore falls
// behind the "a".
const std::string abc = lengthPrefixed("abc");
// Four zero bytes, which make a valid record of length zero and not the end of the stream.
const std::string empty = lengthPrefixed("");

// A record's bytes may be spread over several contents, but its length word must lie within one: a
// word split two and two is never found. A length that is negative or beyond the stated limit
// stops the reading for good, so the complete record behind a length of 100 in a stream of 19
// bytes stays unread.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssemblerTest,
    ::testing::Values(
        AssemblerCase{"Nothing", {}, {}, false},
        AssemblerCase{"EmptyContentAddsNothing", {""}, {}, false},
        AssemblerCase{"OneRecord", {abc}, {"abc"}, false},
        AssemblerCase{"ZeroLengthRecord", {empty + abc}, {"", "abc"}, false},
        AssemblerCase{"TwoRecordsOneContent", {abc + lengthPrefixed("de")}, {"abc", "de"}, false},
        AssemblerCase{"RecordAcrossContents", {abc.substr(0, 5), abc.substr(5)}, {"abc"}, false},
        AssemblerCase{"RecordAcrossThreeContents", {word(6) + "a", "bc", "def" + abc}, {"abcdef", "abc"}, false},
        AssemblerCase{"IncompleteRecordWaits", {word(10) + "abc"}, {}, true},
        AssemblerCase{"NegativeLengthNeverTaken", {word(0xFFFFFFFFu) + "abcd"}, {}, true},
        AssemblerCase{"SplitLengthWordNeverFound", {abc + std::string("\x03\x00", 2), std::string("\x00\x00", 2) + "xyz"},
                      {"abc"}, true},
        AssemblerCase{"ShortTailLeftOver", {abc + "xy"}, {"abc"}, true},
        AssemblerCase{"RecordFillsTheStreamExactly", {word(3) + "a", "bc"}, {"abc"}, false, 9},
        AssemblerCase{"RecordLongerThanTheStreamNeverTaken", {word(10) + "abc"}, {}, true, 7},
        AssemblerCase{"NothingReadBehindAnUnreachableRecord", {abc + word(100) + "x", abc}, {"abc"}, true, 19},
        AssemblerCase{"RecordAcrossManyContents", {word(9), "a", "bc", "d", "efgh", "i" + abc},
                      {"abcdefghi", "abc"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordAssembler, NothingConsumedUntilTheRecordIsComplete) {
  RecordAssembler records;
  const std::string record = lengthPrefixed("0123456789");
  records.append(record.substr(0, 8));
  RecordBytes out;
  EXPECT_FALSE(records.takeRecord(&out));
  EXPECT_TRUE(records.hasUnread());
  records.append(record.substr(8));
  ASSERT_TRUE(records.takeRecord(&out));
  EXPECT_EQ(bytesOf(out), "0123456789");
  EXPECT_FALSE(records.hasUnread());
}

// A record inside one content is read where it lies; only one that spans
// contents is copied together.
TEST(RecordAssembler, ARecordInsideOneContentIsNotCopied) {
  RecordAssembler records;
  std::string content = lengthPrefixed(std::string(100, 'a')) + lengthPrefixed(std::string(50, 'b')) + word(60);
  const char* at = content.data();
  records.append(std::move(content));
  RecordBytes out;
  ASSERT_TRUE(records.takeRecord(&out));
  EXPECT_EQ(reinterpret_cast<const char*>(out.data()), at + 4);
  EXPECT_EQ(bytesOf(out), std::string(100, 'a'));
  ASSERT_TRUE(records.takeRecord(&out));
  EXPECT_EQ(reinterpret_cast<const char*>(out.data()), at + 108);
  EXPECT_EQ(bytesOf(out), std::string(50, 'b'));
  EXPECT_FALSE(records.takeRecord(&out));
  records.append(std::string(60, 'c'));
  ASSERT_TRUE(records.takeRecord(&out));
  EXPECT_EQ(bytesOf(out), std::string(60, 'c'));
  EXPECT_FALSE(records.hasUnread());
}

// --- Chunk feeder -----------------------------------------------------------

struct FeederCase {
  const char* name;
  std::string area;
  bool testChecksums;
  bool packedData;
  // Zero means the chunk was accepted; otherwise it is one of the kErrorChunk codes.
  int code;             // result of the first feed
  std::string content;  // what a successful feed queued
};

class FeederTest : public ::testing::TestWithParam<FeederCase> {};

TEST_P(FeederTest, FeedsOrRefuses) {
  const FeederCase& c = GetParam();
  // The feeder works on the bytes of the area in place, so the test parameter has to outlive it,
  // which it does for the whole test.
  ChunkFeeder feeder(reinterpret_cast<const std::uint8_t*>(c.area.data()), static_cast<std::int64_t>(c.area.size()),
                     c.testChecksums, c.packedData);
  RecordAssembler records;
  EXPECT_EQ(feedChunk(&feeder, &records), c.code);
  // After a refusal the test looks no further; neither the feeder's position nor the queue is
  // checked.
  if (c.code != 0) return;
  // One chunk fills the area in the successful rows, so the feeder must have used it up, its eight
  // bytes of length and checksum included.
  EXPECT_EQ(feeder.unread, 0);
  EXPECT_EQ(feeder.position, static_cast<std::int64_t>(c.area.size()));
  // The expected content goes through an assembler of its own, so that records are compared with
  // records. The last check makes sure that the feeder queued nothing beyond them.
  RecordAssembler expected;
  expected.append(c.content);
  EXPECT_EQ(takeAll(records), takeAll(expected));
  EXPECT_FALSE(records.hasUnread());
}

// 4 + 12 = 16 bytes, which makes a plain chunk of 24.
const std::string content = lengthPrefixed("hello, world");

// The rows also fix the order of the checks. A length must be positive and fit in the area: 5 with
// four bytes behind it is refused. The checksum is tested next, and only with the flag set; it
// comes before unpacking, so "garbage!" with a wrong checksum reports the checksum and not the
// block.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeederTest,
    ::testing::Values(
        FeederCase{"PlainChunk", chunk(content), true, false, 0, content},
        FeederCase{"PackedChunk", chunk(packed(content)), true, true, 0, content},
        FeederCase{"PackedEmptyContent", chunk(packed("")), true, true, 0, ""},
        FeederCase{"NoBytes", "", false, false, kErrorChunkLength, ""},
        FeederCase{"SevenBytes", std::string(7, '\0'), false, false, kErrorChunkLength, ""},
        FeederCase{"ZeroLength", word(0) + word(0), false, false, kErrorChunkLength, ""},
        FeederCase{"NegativeLength", word(0x80000000u) + word(0) + "abcd", false, false, kErrorChunkLength, ""},
        FeederCase{"LengthBeyondArea", word(5) + word(0) + "abcd", false, false, kErrorChunkLength, ""},
        FeederCase{"WrongCheckTested", chunk(content, 1), true, false, kErrorChunkChecksum, ""},
        FeederCase{"WrongCheckIgnoredWithoutFlag", chunk(content, 1), false, false, 0, content},
        FeederCase{"CheckedBeforeUnpacking", chunk("garbage!", 1), true, true, kErrorChunkChecksum, ""},
        FeederCase{"NotAPackedBlock", chunk("garbage!"), true, true, kErrorChunkUnpack, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is what keeps a damaged length word from taking memory, so it
// must never be below what feeding the same area delivers.
struct BoundCase {
  const char* name;
  std::string area;
  bool packedData;
  // The exact value expected, not just an upper limit; the test then feeds the area to show that
  // it is enough.
  std::int64_t bound;
};

class StreamBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(StreamBoundTest, CoversEveryFedByte) {
  const BoundCase& c = GetParam();
  ChunkFeeder feeder(reinterpret_cast<const std::uint8_t*>(c.area.data()), static_cast<std::int64_t>(c.area.size()),
                     false, c.packedData);
  EXPECT_EQ(recordStreamBound(feeder), c.bound);
  RecordAssembler records;
  records.expectAtMost(c.bound);
  std::int64_t fed = 0;
  while (feedChunk(&feeder, &records) == 0) {
    for (RecordBytes record; records.takeRecord(&record);) fed += 4 + static_cast<std::int64_t>(record.size());
  }
  EXPECT_LE(fed, c.bound);
}

// 21 bytes in all. The cuts after 9 and after 5 bytes both fall inside the text of the first
// record, so neither chunk holds both records whole.
const std::string twoRecords = lengthPrefixed("0123456789") + abc;

// The bound adds up chunks as long as they could be fed and stops at the first that couldn't,
// leaving out good chunks behind it: after a zero length it stays at 7, not 14. Packed chunks
// count with the size they declare, and a negative one adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamBoundTest,
    ::testing::Values(
        BoundCase{"NoChunks", "", false, 0},
        BoundCase{"PlainChunks", chunk(twoRecords.substr(0, 9)) + chunk(twoRecords.substr(9)), false,
                  static_cast<std::int64_t>(twoRecords.size())},
        BoundCase{"PackedChunksCountTheirDeclaredSize",
                  chunk(packed(twoRecords.substr(0, 5))) + chunk(packed(twoRecords.substr(5))), true,
                  static_cast<std::int64_t>(twoRecords.size())},
        BoundCase{"StopsAtALengthBeyondTheArea", chunk(abc) + word(100) + word(0) + "abcd", false,
                  static_cast<std::int64_t>(abc.size())},
        BoundCase{"StopsAtAZeroLength", chunk(abc) + word(0) + word(0) + chunk(abc), false,
                  static_cast<std::int64_t>(abc.size())},
        BoundCase{"StopsAtABlockTooShortToUnpack", chunk(packed(abc)) + chunk("abc") + chunk(packed(abc)), true,
                  static_cast<std::int64_t>(abc.size())},
        BoundCase{"NegativeDeclaredSizeAddsNothing", chunk(word(kPackedBlockMagic) + word(0x80000000u)), true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- File records -----------------------------------------------------------

builder::InputFile sampleFile() {
  // Nearly every field gets a value of its own, so that two fields read in the wrong order would
  // show up.
  builder::InputFile file;
  file.FileName = "bin\\tool.exe";
  file.DestinationKind = 5;
  // The shortcut flag is needed for the icon: without it the icon isn't stored in the record.
  file.FileFlags = kFileDesktopShortcut | 0x8 | kFileShared;
  file.FileAttributes = 0x21;
  file.bytes = "MZ the program";
  file.FileTime = {2023, 7, 14, 9, 30, 15};
  file.FileText = "Tool";
  file.ShortcutIcon = "tool.ico";
  file.ShortcutArguments = "/quiet";
  file.DestinationFolder = "%InstallDir%\\bin\\";
  file.ShortcutWorkingFolder = "%InstallDir%";
  return file;
}

TEST(FileRecord, ReadsEveryFieldBackWithTheBytesInPlace) {
  const builder::InputFile file = sampleFile();
  const std::string record = builder::encodeFileRecord(file, file.bytes);
  FileRecord out;
  int pumped = 0;
  // The callback is a plain function pointer, so the lambda can't capture the counter and reaches
  // it through a static pointer. The pointer is set anew in each run, because the counter itself
  // is a local variable.
  static int* counter;
  counter = &pumped;
  ASSERT_EQ(readRecord(record, static_cast<std::int32_t>(file.bytes.size()), &out, [] { ++*counter; }), 0);
  // The callback must run once for a record, not once for each field.
  EXPECT_EQ(pumped, 1);
  EXPECT_EQ(out.FileName, file.FileName);
  EXPECT_EQ(out.DestinationKind, file.DestinationKind);
  EXPECT_EQ(out.FileFlags, file.FileFlags);
  EXPECT_EQ(out.FileAttributes, file.FileAttributes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes), out.size), file.bytes);
  // Together with the next line this shows that the bytes weren't copied: they lie inside the
  // record, which therefore has to stay alive as long as they are used.
  EXPECT_GE(reinterpret_cast<const char*>(out.bytes), record.data());
  EXPECT_LT(reinterpret_cast<const char*>(out.bytes), record.data() + record.size());
  EXPECT_EQ(out.FileChecksum, ArchiveChecksum(file.bytes));
  EXPECT_EQ(out.FileTime.year, 2023);
  EXPECT_EQ(out.FileTime.second, 15);
  EXPECT_TRUE(out.FileTime.hasTime());
  EXPECT_EQ(out.FileText, file.FileText);
  EXPECT_EQ(out.ShortcutIcon, file.ShortcutIcon);
  EXPECT_EQ(out.ShortcutArguments, file.ShortcutArguments);
  EXPECT_EQ(out.DestinationFolder, file.DestinationFolder);
  EXPECT_EQ(out.ShortcutWorkingFolder, file.ShortcutWorkingFolder);
}

// Writer and reader must agree on the missing icon. If the reader expected one regardless, it
// would take "/quiet" as the icon and shift each text behind it, so the arguments are checked as
// well.
TEST(FileRecord, IconIsStoredOnlyWithAShortcut) {
  builder::InputFile file = sampleFile();
  file.FileFlags = 0;
  const std::string record = builder::encodeFileRecord(file, file.bytes);
  EXPECT_EQ(record.find("tool.ico"), std::string::npos);
  FileRecord out;
  ASSERT_EQ(readRecord(record, static_cast<std::int32_t>(file.bytes.size()), &out), 0);
  EXPECT_EQ(out.ShortcutIcon, "");
  EXPECT_EQ(out.ShortcutArguments, "/quiet");
}

struct RecordCase {
  const char* name;
  std::string record;
  // The size the reader is told, which need not be the true number of bytes.
  std::int32_t fileSize;
  int code;
};

class RecordErrorTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordErrorTest, Refused) {
  FileRecord out;
  EXPECT_EQ(readRecord(GetParam().record, GetParam().fileSize, &out), GetParam().code);
}

// The bytes go to the encoder as an argument; the file's own bytes member keeps the sample's text.
std::string recordOf(const std::string& name, const std::string& bytes) {
  builder::InputFile file = sampleFile();
  file.FileName = name;
  return builder::encodeFileRecord(file, bytes);
}

std::string withFlippedByte(std::string record, std::size_t at) {
  // Flips a single bit of the copy passed in, so the shared record stays good for the other rows.
  record[at] = static_cast<char>(record[at] ^ 0x40);
  return record;
}

const std::string good = recordOf("a.txt", "0123456789");
// 5 + 1 + 12 = 18: the name, its zero and the twelve bytes in front of the file's content. With
// ten bytes of content, 18 + 3 falls inside them, 18 + 10 is the first byte of the checksum, and
// 18 + 14 lies just behind it.
const std::size_t bytesAt = std::strlen("a.txt") + 1 + 12;

// Texts that are cut short, sizes beyond the record and a missing name share the code
// kErrorFileName. A changed content byte and a changed checksum can't be told apart either, since
// both just make the comparison fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordErrorTest,
    ::testing::Values(RecordCase{"EmptyName", recordOf("", "0123456789"), 10, kErrorFileName},
                      RecordCase{"NoZeroAfterName", "abc", 0, kErrorFileName},
                      RecordCase{"NegativeSize", good, -1, kErrorFileSizeNegative},
                      RecordCase{"SizeAboveLimit", good, 0x40000001, kErrorFileSizeTooLarge},
                      RecordCase{"SizeBeyondRecord", good, static_cast<std::int32_t>(good.size()), kErrorFileName},
                      RecordCase{"ChangedFileByte", withFlippedByte(good, bytesAt + 3), 10, kErrorFileChecksum},
                      RecordCase{"ChangedChecksum", withFlippedByte(good, bytesAt + 10), 10, kErrorFileChecksum},
                      RecordCase{"CutAfterChecksum", good.substr(0, bytesAt + 14), 10, kErrorFileName},
                      RecordCase{"LastTextUnterminated", good.substr(0, good.size() - 1), 10, kErrorFileName}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Target paths -----------------------------------------------------------

std::string upperCaseVariables(const std::string& text) {
  // Replaces the first "%InstallDir%" and changes no letter case; text without the variable comes
  // back as it was.
  std::string out = text;
  const std::string variable = "%InstallDir%";
  const auto at = out.find(variable);
  // The test is needed because replace() throws when it is given npos as the position.
  if (at != std::string::npos) out.replace(at, variable.size(), "C:\\Product");
  return out;
}

// Each folder has a path of its own, so a target built from the wrong one can't pass unnoticed.
TargetFolders folders() {
  TargetFolders f;
  f.installDir = "C:\\Product";
  f.sharedPath = "C:\\Common\\Shared";
  f.fontsFolder = "C:\\Windows\\Fonts";
  f.systemFolder = "C:\\Windows\\System32";
  f.dataFolder = "C:\\Product\\uninstall";
  f.expandFolderVariables = upperCaseVariables;
  return f;
}

struct TargetCase {
  const char* name;
  std::int32_t kind;
  std::int32_t flags;
  const char* fileName;
  // Empty means the default folder for the kind. A value ending in a backslash names a folder, one
  // without it also gives a new file name: "b.txt" only renames, "E:\Other\name.txt" is the whole
  // target.
  const char* destination;
  int code;
  const char* target;
  // True also for kinds 0, 5 and 9 with no destination at all. For the shared, fonts, system and
  // data folders it is false until the record names a folder; a new file name alone doesn't change
  // it.
  bool ownFolder;
};

class TargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetTest, Computes) {
  const TargetCase& c = GetParam();
  FileRecordFields record;
  record.DestinationKind = c.kind;
  record.FileFlags = c.flags;
  record.FileName = c.fileName;
  record.DestinationFolder = c.destination;
  FileTarget target;
  // The code is checked with ASSERT, since after an unexpected one the target would say nothing.
  // Rows that expect an error end here, so their target column isn't compared.
  ASSERT_EQ(computeTargetPath(&record, folders(), &target), c.code);
  if (c.code != 0) return;
  EXPECT_EQ(target.path, c.target);
  EXPECT_EQ(target.placedByOwnFolder, c.ownFolder);
}

// A destination keeps only the last part of the stored name: "sub\deep\a.txt" with the folder
// "docs\" becomes C:\Product\docs\a.txt. Kind 3 has no default folder, so a new name alone still
// fails, while a folder or the data folder flag makes it work. A folder in the record goes before
// that flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetTest,
    ::testing::Values(
        TargetCase{"Kind0InstallDir", 0, 0, "sub\\a.txt", "", 0, "C:\\Product\\sub\\a.txt", true},
        TargetCase{"Kind5InstallDir", 5, 0, "a.exe", "", 0, "C:\\Product\\a.exe", true},
        TargetCase{"Kind9InstallDir", 9, 0, "a.dll", "", 0, "C:\\Product\\a.dll", true},
        TargetCase{"Kind1Shared", 1, 0, "s.dll", "", 0, "C:\\Common\\Shared\\s.dll", false},
        TargetCase{"Kind4Fonts", 4, 0, "f.ttf", "", 0, "C:\\Windows\\Fonts\\f.ttf", false},
        TargetCase{"Kind6System", 6, 0, "x.dll", "", 0, "C:\\Windows\\System32\\x.dll", false},
        TargetCase{"Kind7System", 7, 0, "x.ocx", "", 0, "C:\\Windows\\System32\\x.ocx", false},
        TargetCase{"Kind8System", 8, 0, "x.tlb", "", 0, "C:\\Windows\\System32\\x.tlb", false},
        TargetCase{"Kind3WithoutFolder", 3, 0, "a.txt", "", kErrorNoDefaultFolder, "", false},
        TargetCase{"Kind3RenamedOnlyStillNoFolder", 3, 0, "a.txt", "b.txt", kErrorNoDefaultFolder, "", false},
        TargetCase{"Kind3WithOwnFolder", 3, 0, "a.txt", "D:\\Data\\", 0, "D:\\Data\\a.txt", true},
        TargetCase{"RenameInDefaultFolder", 0, 0, "sub\\a.txt", "b.txt", 0, "C:\\Product\\b.txt", true},
        TargetCase{"RenameInSystemFolder", 6, 0, "a.dll", "b.dll", 0, "C:\\Windows\\System32\\b.dll", false},
        TargetCase{"RelativeFolderTakesNamePartOnly", 0, 0, "sub\\deep\\a.txt", "docs\\", 0,
                   "C:\\Product\\docs\\a.txt", true},
        TargetCase{"RelativeToSharedForKind1", 1, 0, "s.dll", "lib\\", 0, "C:\\Common\\Shared\\lib\\s.dll", true},
        TargetCase{"FullPathOfItsOwn", 0, 0, "a.txt", "E:\\Other\\name.txt", 0, "E:\\Other\\name.txt", true},
        TargetCase{"VariablesExpanded", 6, 0, "a.txt", "%InstallDir%\\x\\", 0, "C:\\Product\\x\\a.txt", true},
        TargetCase{"DoubleTrailingBackslashOnce", 0, 0, "a.txt", "%InstallDir%\\\\", 0, "C:\\Product\\a.txt", true},
        TargetCase{"ParentFolder", 0, 0, "a.txt", "..\\Other\\", 0, "C:\\Other\\a.txt", true},
        TargetCase{"DataFolder", 0, kFileInDataFolder, "log.txt", "", 0, "C:\\Product\\uninstall\\log.txt", false},
        TargetCase{"DataFolderAnyKind", 3, kFileInDataFolder, "log.txt", "", 0, "C:\\Product\\uninstall\\log.txt",
                   false},
        TargetCase{"OwnFolderBeatsDataFolder", 0, kFileInDataFolder, "a.txt", "x\\", 0, "C:\\Product\\x\\a.txt",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
