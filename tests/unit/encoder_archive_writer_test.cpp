// The archive writer: a setup written from a settings record is read back by
// the installer's header reader, descrambler, decoder and settings reader
// with every value equal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_cursor.h"
#include "archive/checksum.h"
#include "archive/descramble.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"
#include "archive/flags.h"
#include "builder/archive_writer.h"
#include "builder/data_writer.h"
#include "builder/settings_writer.h"
#include "builder/setup_inspector.h"
#include "sg_core/little_endian.h"
#include "tests/unit/encoder_test_stub.h"
#include "tests/unit/settings_test_blocks.h"

namespace {

// What one pass of installer-side reading yields. The settings stay scrambled, so a test can look
// at the stored bytes first and then descramble and unpack them itself.
struct ReadBack {
  SetupSection section;
  ArchiveHeader header;
  std::string packedSettings;  // still scrambled
  HeaderCheck check;
};

// Uses EXPECT rather than ASSERT, because gtest's fatal checks return without a value and so work
// only in void functions. A failed read therefore still comes back to the caller, which has to
// assert check.ok() before relying on the header.
ReadBack readBack(const std::string& setup) {
  ReadBack r;
  MemoryImageReader reader(setup.data(), setup.size());
  EXPECT_EQ(findSetupSection(&reader, &r.section), 0);
  // The cursor covers the whole raw section, including the zero padding behind the archive. The
  // end of the archive follows from the sizes in the header, not from the end of this range.
  ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(setup.data()) + r.section.sectionRawOffset,
                       static_cast<std::size_t>(r.section.sectionRawSize));
  r.check = readArchiveHeader(&cursor, &r.header, &r.packedSettings);
  return r;
}

// Fills only the settings block. The file sizes and the data area keep their defaults until a test
// sets them, and the writer then works out the data size and checksum from dataArea.
builder::ArchiveInput inputFor(const Settings& settings) {
  builder::ArchiveInput in;
  std::string error;
  EXPECT_TRUE(writeSettings(settings, &in.settingsBlock, &error)) << error;
  return in;
}

TEST(ArchiveWriter, SetupReadsBackWithEveryValueEqual) {
  const Settings written = settings_test::fullSettings();
  builder::ArchiveInput in = inputFor(written);
  // The sizes take in both ends of the accepted range: 0, and 0x40000000, which is exactly 1 GiB.
  // One byte more is refused in RefusesValuesTheInstallerRejects.
  in.fileSizes = {0, 1, 12345, 0x40000000};
  in.dataArea = "data area bytes";
  std::string setup, error;
  builder::ArchiveSummary summary;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, &summary, &error)) << error;

  ReadBack r = readBack(setup);
  ASSERT_TRUE(r.check.ok()) << r.check.code;
  const ArchiveHeader& h = r.header;
  EXPECT_EQ(h.ArchiveMagic, 0xA4F23DE5u);
  EXPECT_EQ(h.FormatVersion, 2000);
  EXPECT_EQ(h.SettingsPackedSize, summary.settingsPackedSize);
  // The check is taken over the plain settings block, before packing and scrambling. It also
  // serves as the descrambling key further down, so it has to be readable from the header first.
  EXPECT_EQ(h.SettingsCheck, ArchiveChecksum(in.settingsBlock));
  // The range runs from byte 348 up to the section's raw data. In the default stub the section
  // table starts at 128 + 24 + 224 = 376, inside the range, so the checksum has to be computed
  // after the .setup header has been added.
  EXPECT_EQ(h.ImageChecksum, ArchiveChecksum(setup.data() + 348, r.section.sectionRawOffset - 348));
  EXPECT_EQ(h.ImageChecksum, summary.imageChecksum);
  EXPECT_EQ(h.FileCount, 4);
  EXPECT_EQ(h.FileSizes, in.fileSizes);
  EXPECT_EQ(h.DataSize, static_cast<std::int32_t>(in.dataArea.size()));
  EXPECT_EQ(h.DataChecksum, ArchiveChecksum(in.dataArea));
  // 36 fixed bytes, then four bytes for each file size: 36 + 4 * 4 = 52 for the four files here.
  const std::int32_t headerBytes = 36 + 4 * 4;
  // The archive size counts the header, the packed settings and the 15 data bytes, but not the
  // padding that fills up the section.
  EXPECT_EQ(h.ImageArchiveSize, headerBytes + h.SettingsPackedSize + static_cast<std::int32_t>(in.dataArea.size()));
  // Fixes the order in the section: header with file sizes, packed settings, data area, with no
  // gap between them.
  EXPECT_EQ(setup.compare(r.section.sectionRawOffset + headerBytes + h.SettingsPackedSize, in.dataArea.size(),
                          in.dataArea),
            0);

  // Scrambled: the packed block's magic does not stand in the file.
  ASSERT_GE(r.packedSettings.size(), 8u);
  EXPECT_NE(r.packedSettings.compare(0, 4, std::string("\xA1\x2B\xC7\x9E", 4)), 0);
  // Order matters: the unpacker needs the plain block, so descrambling comes first. Both steps
  // change the string in place, and the result is the settings block as it was before packing.
  descramble(&r.packedSettings, h.SettingsCheck);
  ASSERT_TRUE(unpackBlock(&r.packedSettings));
  EXPECT_EQ(r.packedSettings, in.settingsBlock);

  SettingsStream stream(r.packedSettings);
  SettingsReadContext context;
  context.settingsCheck = h.SettingsCheck;
  context.applyReadActions = false;
  Settings read;
  ASSERT_EQ(readSettings(&stream, context, &read), kSettingsOk);
  std::string again, error2;
  // The two records are compared through their written form: what was read is written again and
  // must give the same bytes. A field that writeSettings leaves out would not be noticed by this
  // comparison.
  ASSERT_TRUE(writeSettings(read, &again, &error2)) << error2;
  EXPECT_EQ(again, in.settingsBlock);
}

TEST(ArchiveWriter, ZeroFilesAndEmptyDataArea) {
  builder::ArchiveInput in = inputFor(settings_test::fullSettings());
  std::string setup, error;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, nullptr, &error)) << error;
  ReadBack r = readBack(setup);
  ASSERT_TRUE(r.check.ok()) << r.check.code;
  EXPECT_EQ(r.header.FileCount, 0);
  EXPECT_TRUE(r.header.FileSizes.empty());
  EXPECT_EQ(r.header.DataSize, 0);
  // With no data bytes the checksum stays at its starting value, so an empty data area is recorded
  // with the seed.
  EXPECT_EQ(r.header.DataChecksum, ChecksumSeed);
}

// The setup's section is built from the archive's head and its data area
// as separate parts; it must hold the same bytes as the archive alone, the
// ImageChecksum word filled in, then zero padding.
TEST(ArchiveWriter, SetupSectionHoldsTheArchiveBytes) {
  builder::ArchiveInput in = inputFor(settings_test::fullSettings());
  in.fileSizes = {3, 70000};
  for (int i = 0; i < 70003; ++i) in.dataArea += static_cast<char>(i * 7 + i / 251);
  std::string archive, setup, error;
  builder::ArchiveSummary s;
  ASSERT_TRUE(builder::writeArchive(in, &archive, nullptr, &error)) << error;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, &s, &error)) << error;
  const ReadBack r = readBack(setup);
  ASSERT_GE(static_cast<std::size_t>(r.section.sectionRawSize), archive.size());
  std::string expected = archive;
  expected.replace(16, 4, LittleEndian32Bytes(s.imageChecksum));
  EXPECT_EQ(setup.substr(r.section.sectionRawOffset, archive.size()), expected);
  EXPECT_EQ(setup.find_first_not_of('\0', r.section.sectionRawOffset + archive.size()), std::string::npos);
}

// The given size may exceed the bytes supplied: 17 bytes are in the image while the header states
// 1000000. The archive is read from byte 0 here because writeArchive produces it without an
// executable around it.
TEST(ArchiveWriter, ExternalDataSizeAndChecksumAreTakenAsGiven) {
  builder::ArchiveInput in = inputFor(settings_test::fullSettings());
  in.dataArea = "part in the image";
  in.dataSize = 1000000;
  // Makes the writer take dataChecksum as it stands. The first test leaves the flag alone and gets
  // the checksum of dataArea.
  in.hasDataChecksum = true;
  in.dataChecksum = 0x12345678;
  std::string archive, error;
  builder::ArchiveSummary s;
  ASSERT_TRUE(builder::writeArchive(in, &archive, &s, &error)) << error;
  EXPECT_EQ(s.dataSize, 1000000);
  EXPECT_EQ(s.dataChecksum, 0x12345678u);
  ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size());
  ArchiveHeader h;
  std::string packed;
  ASSERT_TRUE(readArchiveHeader(&cursor, &h, &packed).ok());
  EXPECT_EQ(h.DataSize, 1000000);
  EXPECT_EQ(h.DataChecksum, 0x12345678u);
  // Only the bytes really present are counted, so this size does not follow the stated data size
  // of 1000000.
  EXPECT_EQ(h.ImageArchiveSize, static_cast<std::int32_t>(archive.size()));
}

TEST(ArchiveWriter, RefusesValuesTheInstallerRejects) {
  // The expected message names a bad file by its zero-based index, so {5, -1} fails as "file 1". A
  // data size of 2 is too small for the three bytes in "abc".
  const struct {
    const char* name;
    std::vector<std::int32_t> sizes;
    // 64 bits wide so that the last case can hold 0x80000000, one more than a signed 32-bit size
    // can express.
    std::int64_t dataSize;
    const char* message;
  } cases[] = {
      {"negative file size", {5, -1}, -1, "file 1"},
      {"file above 1 GiB", {0x40000001}, -1, "file 0"},
      {"data size below the bytes given", {}, 2, "data area size"},
      {"data size above 2 GiB", {}, 0x80000000ll, "data area size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    builder::ArchiveInput in;
    in.settingsBlock = "x";
    in.fileSizes = c.sizes;
    in.dataArea = "abc";
    in.dataSize = c.dataSize;
    // Starts with old contents to show that a refused write leaves the output empty.
    std::string archive = "stale", error;
    EXPECT_FALSE(builder::writeArchive(in, &archive, nullptr, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(archive.empty());
  }
}

TEST(ArchiveWriter, ImageChecksumCoversTheBytesBeforeTheSection) {
  builder::ArchiveInput in = inputFor(settings_test::fullSettings());
  std::string setup, error;
  builder::ArchiveSummary s;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, &s, &error)) << error;
  // A byte changed before offset 348 is outside the range; one after it is in.
  std::string early = setup, late = setup;
  early[300] ^= 1;
  // The last byte of the range. The default stub is 1024 header bytes plus 512 + 1024 + 1536
  // section bytes, so the archive starts at 4096 and this changes byte 4095.
  late[s.archiveOffset - 1] ^= 1;
  EXPECT_EQ(ArchiveChecksum(early.data() + 348, s.archiveOffset - 348), s.imageChecksum);
  EXPECT_NE(ArchiveChecksum(late.data() + 348, s.archiveOffset - 348), s.imageChecksum);
}

TEST(SetupInspector, ShowsHeaderSettingsAndFiles) {
  const Settings settings = settings_test::fullSettings();
  builder::ArchiveInput in = inputFor(settings);
  std::vector<builder::InputFile> files(2);
  files[0].FileName = "seven.txt";
  files[0].bytes = "1234567";
  files[1].FileName = "sub\\M\xFCller.txt";
  files[1].FileFlags = kFileShared | kFileStartMenuShortcut | 12;
  files[1].bytes = "12345678";
  builder::DataAreaOptions options;
  // The data area is packed or stored as the settings record says, so that both parts of the setup
  // agree.
  options.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  builder::DataArea area;
  std::string setup, error;
  ASSERT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;
  in.fileSizes = area.fileSizes;
  in.dataArea = area.bytes;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, nullptr, &error)) << error;
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::string out;
    ASSERT_TRUE(builder::inspectSetup(setup, ".", json, &out, &error)) << error;
    EXPECT_NE(out.find("FormatVersion"), std::string::npos);
    EXPECT_NE(out.find("FileSizes"), std::string::npos);
    // The sizes are the lengths of the source bytes, 7 and 8, whether or not the data area is
    // packed.
    EXPECT_NE(out.find(json ? "[7, 8]" : "FileSizes: [7, 8]"), std::string::npos) << out;
    EXPECT_NE(out.find("ImageChecksumMatches"), std::string::npos);
    EXPECT_NE(out.find("ProductName"), std::string::npos);
    // Every file with its target, size, kind, rule and flags; names in UTF-8
    // (text) or as \u escapes (JSON).
    const std::vector<std::string> expected =
        json ? std::vector<std::string>{"\"Files\": [", "\"Target\": \"?:\\\\InstallDir\\\\seven.txt\"", "\"Size\": 7",
                                        "M\\u00FCller.txt", "\"Rule\": \"if-missing\"", "\"shared\"",
                                        "\"start-menu-shortcut\"", "\"Kind\": \"install\""}
             : std::vector<std::string>{"Files: 2", "  7  (none)", "install", "?:\\InstallDir\\seven.txt\n",
                                        "?:\\InstallDir\\sub\\M\xC3\xBCller.txt\n", "if-missing",
                                        "start-menu-shortcut,shared"};
    for (const std::string& e : expected) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
    if (json) {
      EXPECT_EQ(out.front(), '{');
      EXPECT_EQ(out.substr(out.size() - 2), "}\n");
    }
  }
}

TEST(SetupInspector, ReportsDamageWithTheInstallersErrorNumber) {
  builder::ArchiveInput in = inputFor(settings_test::fullSettings());
  std::string setup, error;
  builder::ArchiveSummary s;
  ASSERT_TRUE(builder::writeSetup(test_stub::make(), in, &setup, &s, &error)) << error;
  std::string badMagic = setup;
  badMagic[s.archiveOffset] ^= 1;
  std::string out;
  EXPECT_FALSE(builder::inspectSetup(badMagic, "", false, &out, &error));
  EXPECT_NE(error.find("error code 20"), std::string::npos) << error;
  std::string badSettings = setup;
  // No files were given, so the packed settings start right after the 36 fixed header bytes and
  // this hits their third byte. Either error code is accepted, since the test does not fix which
  // check notices the damage.
  badSettings[s.archiveOffset + 36 + 2] ^= 0x40;  // inside the packed settings
  EXPECT_FALSE(builder::inspectSetup(badSettings, "", false, &out, &error));
  EXPECT_TRUE(error.find("error code 47") != std::string::npos || error.find("error code 25") != std::string::npos)
      << error;
  test_stub::Options four;
  // Four sections, none of them .setup, give the missing-section message. The default stub with
  // its three sections is refused with code 44 instead.
  four.sections = 4;
  EXPECT_FALSE(builder::inspectSetup(test_stub::make(four), "", false, &out, &error));
  EXPECT_NE(error.find("no .setup section"), std::string::npos) << error;
  EXPECT_FALSE(builder::inspectSetup(test_stub::make(), "", false, &out, &error));
  EXPECT_NE(error.find("error code 44"), std::string::npos) << error;
}

}  // namespace
