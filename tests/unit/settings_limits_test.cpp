// Every check of the settings block, its error code, and the writer's
// refusals of records the block cannot carry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "archive/checksum.h"
#include "archive/settings_reader.h"
#include "builder/settings_writer.h"
#include "tests/unit/settings_test_blocks.h"

using settings_test::fullSettings;
using settings_test::RawBlock;

namespace {

// Feeds hand-built settings blocks to the reader and faulty Settings to the writer, and compares
// the error code or message with the expected one. A RawBlock starts out valid, a case changes it,
// build() turns it into bytes and readBlock returns the reader's code. The checksum is taken from
// the very bytes passed in, cut or altered ones included, so it matches and the code reported
// comes from another check. The writer tests start from fullSettings() instead and break one rule
// per case. ownFileSize defaults to 1 << 20, the bound that the patch cases are measured against.
int readBlock(const std::string& block, std::int64_t ownFileSize = 1 << 20) {
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = ArchiveChecksum(block);
  context.ownFileSize = ownFileSize;
  Settings out;
  return readSettings(&stream, context, &out);
}

// One row of the reader's table: change alters a fresh valid RawBlock, and expected is the code
// readSettings must return for the result. The name only labels a failure.
struct LimitCase {
  const char* name;
  std::function<void(RawBlock&)> change;
  int expected;
};

}  // namespace

// Upper limits are tested in pairs, the last value accepted and the first one refused, so a bound
// moved by one fails a row. Several counts also have a -1 row, because a check against the upper
// bound alone would let a negative count through. The deletion list takes 1001 records but the
// window-close list only 1000, and the rows pin down that difference.
TEST(SettingsLimits, EachCheckAtAndBeyondItsBound) {
  const LimitCase cases[] = {
      {"valid block", [](RawBlock&) {}, kSettingsOk},
      {"PhaseDelay 9999", [](RawBlock& b) { b.phaseDelay = 9999; }, kSettingsOk},
      {"PhaseDelay 10000", [](RawBlock& b) { b.phaseDelay = 10000; }, kErrorPhaseDelay},
      {"BitmapSize 0", [](RawBlock& b) { b.bitmapSize = 0; }, kSettingsOk},
      {"BitmapSize 100", [](RawBlock& b) { b.bitmapSize = 100; }, kSettingsOk},
      {"BitmapSize 101", [](RawBlock& b) { b.bitmapSize = 101; }, kErrorBitmapSize},
      {"BitmapSize -1", [](RawBlock& b) { b.bitmapSize = -1; }, kErrorBitmapSize},
      {"license 0", [](RawBlock& b) { b.licenseCount = 0; }, kSettingsOk},
      {"license 20", [](RawBlock& b) { b.licenseCount = 20; }, kSettingsOk},
      {"license 21", [](RawBlock& b) { b.licenseCount = 21; }, kErrorLicenseCount},
      {"license -1", [](RawBlock& b) { b.licenseCount = -1; }, kErrorLicenseCount},
      {"readme 20", [](RawBlock& b) { b.readmeCount = 20; }, kSettingsOk},
      {"readme 21", [](RawBlock& b) { b.readmeCount = 21; }, kErrorReadmeCount},
      {"readme -1", [](RawBlock& b) { b.readmeCount = -1; }, kErrorReadmeCount},
      {"volume name empty", [](RawBlock& b) { b.volumeBaseName = ""; }, kErrorVolumeBaseName},
      {"volume name blank", [](RawBlock& b) { b.volumeBaseName = " \t\r\n"; }, kErrorVolumeBaseName},
      {"volume name with a space", [](RawBlock& b) { b.volumeBaseName = " x"; }, kSettingsOk},
      {"patch at the file size",
       [](RawBlock& b) {
         // The patch length is checked only when this bit is set; a later row passes -1 without
         // the bit and expects kSettingsOk.
         b.word1 = kWord1UninstallSupport;
         // 1 << 20 is 1048576, exactly readBlock's default ownFileSize, so the bound itself is
         // still accepted.
         b.patchLength = 1 << 20;
         // The block has to carry as many patch bytes as the length announces, or the fields after
         // the patch would be read from the wrong place.
         b.patch.assign(1 << 20, 'p');
       },
       kSettingsOk},
      {"patch above the file size",
       [](RawBlock& b) {
         b.word1 = kWord1UninstallSupport;
         // One more than ownFileSize, 1048577. No patch bytes are supplied, since the length alone
         // must be enough for the refusal.
         b.patchLength = (1 << 20) + 1;
       },
       kErrorUninstallerPatch},
      {"patch negative",
       [](RawBlock& b) {
         b.word1 = kWord1UninstallSupport;
         b.patchLength = -1;
       },
       kErrorUninstallerPatch},
      {"patch length ignored without uninstall support", [](RawBlock& b) { b.patchLength = -1; }, kSettingsOk},
      {"1001 deletions", [](RawBlock& b) { b.deletions = 1001; }, kSettingsOk},
      {"1002 deletions", [](RawBlock& b) { b.deletions = 1002; }, kErrorFileDeletionCount},
      {"associations 10000", [](RawBlock& b) { b.associations = 10000; }, kSettingsOk},
      {"associations 10001", [](RawBlock& b) { b.associations = 10001; }, kErrorAssociationCount},
      {"associations -1", [](RawBlock& b) { b.associations = -1; }, kErrorAssociationCount},
      {"shortcuts 10000", [](RawBlock& b) { b.shortcuts = 10000; }, kSettingsOk},
      {"shortcuts 10001", [](RawBlock& b) { b.shortcuts = 10001; }, kErrorShortcutCount},
      {"shortcuts -1", [](RawBlock& b) { b.shortcuts = -1; }, kErrorShortcutCount},
      {"registry 10000", [](RawBlock& b) { b.registryEntries = 10000; }, kSettingsOk},
      {"registry 10001", [](RawBlock& b) { b.registryEntries = 10001; }, kErrorRegistryCount},
      {"registry -1", [](RawBlock& b) { b.registryEntries = -1; }, kErrorRegistryCount},
      {"1000 window-close records", [](RawBlock& b) { b.autoClose = 1000; }, kSettingsOk},
      {"1001 window-close records", [](RawBlock& b) { b.autoClose = 1001; }, kErrorAutoCloseCount},
      {"no languages",
       [](RawBlock& b) {
         // The count and the names are separate members of RawBlock, so a case that changes one
         // has to change the other to keep the table consistent.
         b.languageCount = 0;
         b.languageNames.clear();
       },
       kErrorLanguageCount},
      {"200 languages",
       [](RawBlock& b) {
         b.languageCount = 200;
         b.languageNames.assign(200, "L");
         // One is the lowest string count the reader accepts, which keeps the table for 200
         // languages small.
         b.stringCount = 1;
       },
       kSettingsOk},
      {"201 languages",
       [](RawBlock& b) {
         b.languageCount = 201;
         b.languageNames.assign(201, "L");
       },
       kErrorLanguageCount},
      {"no strings", [](RawBlock& b) { b.stringCount = 0; }, kErrorStringCount},
      {"10000 strings", [](RawBlock& b) { b.stringCount = 10000; }, kSettingsOk},
      {"10001 strings", [](RawBlock& b) { b.stringCount = 10001; }, kErrorStringCount},
      {"negative strings", [](RawBlock& b) { b.stringCount = -5; }, kErrorStringCount},
      {"wrong end marker", [](RawBlock& b) { b.endMarker = kSettingsEndMarker ^ 1; }, kErrorEndMarker},
  };
  // Each case gets its own RawBlock, so no change leaks into the next row. EXPECT_EQ lets the
  // remaining rows run after a failure.
  for (const LimitCase& c : cases) {
    RawBlock block;
    c.change(block);
    EXPECT_EQ(readBlock(block.build()), c.expected) << c.name;
  }
}

// Pins down the place of the checksum comparison: after field 5 and before field 6. Moving it
// would change which fields are filled on a mismatch and which error a block with several faults
// reports.
TEST(SettingsLimits, ChecksumComparedAfterTheFifthField) {
  const std::string block = RawBlock().build();
  SettingsStream stream(block);
  SettingsReadContext context;
  // Adding one gives a value that differs from the real checksum whatever the block contains.
  context.settingsCheck = ArchiveChecksum(block) + 1;
  // The reader stores fields here as it goes, so a failed read leaves the ones already read in
  // place and the rest at their defaults. The expectations below rely on both.
  Settings out;
  EXPECT_EQ(readSettings(&stream, context, &out), kErrorSettingsChecksum);
  EXPECT_EQ(out.DisplayTitle, "title");  // fields 1 to 5 were read
  EXPECT_EQ(out.DialogPosition, 3);
  EXPECT_EQ(out.PhaseDelay, 0);  // field 6 was not

  // A block whose checksum matches but whose later fields are damaged
  // reports the later damage, not the checksum.
  RawBlock bad;
  // readBlock computes the checksum after this change, so the comparison passes and the reader
  // gets as far as PhaseDelay.
  bad.phaseDelay = 10000;
  EXPECT_EQ(readBlock(bad.build()), kErrorPhaseDelay);
}

// A failing check ends the read at its field: the field is there, the
// next one in the block is not read (the record keeps its default).
TEST(SettingsLimits, AFailedCheckStopsRightAfterItsField) {
  struct StopCase {
    const char* name;
    std::function<void(RawBlock&)> change;
    int expected;
    std::function<bool(const Settings&)> checkedFieldRead, nextFieldUnread;
  };
  const StopCase cases[] = {
      {"PhaseDelay", [](RawBlock& b) { b.phaseDelay = 10000; }, kErrorPhaseDelay,
       [](const Settings& s) { return s.PhaseDelay == 10000; }, [](const Settings& s) { return s.ShortcutMode == 0; }},
      {"BitmapSize", [](RawBlock& b) { b.bitmapSize = 101; }, kErrorBitmapSize,
       [](const Settings& s) { return s.BitmapSize == 101 && s.ProductRegistry == "Registry"; },
       [](const Settings& s) { return s.StretchMode == 0; }},
      {"license count", [](RawBlock& b) { b.licenseCount = 21; }, kErrorLicenseCount,
       [](const Settings& s) { return s.StretchMode == 2; }, [](const Settings& s) { return s.LicenseTexts.empty(); }},
      {"VolumeBaseName", [](RawBlock& b) { b.volumeBaseName = " "; }, kErrorVolumeBaseName,
       [](const Settings& s) { return s.VolumeBaseName == " " && s.UninstallSubdir == "Data"; },
       [](const Settings& s) { return s.UninstallerName.empty(); }},
  };
  for (const StopCase& c : cases) {
    RawBlock raw;
    c.change(raw);
    const std::string block = raw.build();
    SettingsStream stream(block);
    SettingsReadContext context;
    context.settingsCheck = ArchiveChecksum(block);
    context.applyReadActions = false;
    Settings out;
    EXPECT_EQ(readSettings(&stream, context, &out), c.expected) << c.name;
    EXPECT_TRUE(c.checkedFieldRead(out)) << c.name;
    EXPECT_TRUE(c.nextFieldUnread(out)) << c.name;
  }
}

TEST(SettingsLimits, TruncatedBlocksAreCaught) {
  const std::string block = RawBlock().build();
  // Cut anywhere in the language table or the end marker: the missing bytes
  // read as zeros and the end marker does not match.
  const std::size_t tableStart = block.rfind(kAutoCloseEnd) + sizeof(kAutoCloseEnd);
  // The block ends right after the list terminator and its zero byte, which sizeof counts in. The
  // language count therefore reads as 0, which is below the minimum of one.
  EXPECT_EQ(readBlock(block.substr(0, tableStart)), kErrorLanguageCount);
  // One byte more keeps the low byte of the language count, enough for a valid count once the
  // missing bytes read as zeros. The string count is now the first value to read as 0.
  EXPECT_EQ(readBlock(block.substr(0, tableStart + 1)), kErrorStringCount);
  // From this cut on, both counts still pass their checks. Missing texts are no error in
  // themselves, so the read runs through the table and fails only at the end marker.
  for (std::size_t cut = tableStart + 5; cut < block.size(); ++cut)
    EXPECT_EQ(readBlock(block.substr(0, cut)), kErrorEndMarker) << "cut at " << cut;
  // Cut inside the window-close list: the empty texts never match its
  // terminator, so the record limit ends the read.
  const std::size_t listEnd = block.rfind(kAutoCloseEnd);
  EXPECT_EQ(readBlock(block.substr(0, listEnd)), kErrorAutoCloseCount);
  // Cut inside the deletion list: likewise with its own limit.
  EXPECT_EQ(readBlock(block.substr(0, block.find(kFileDeletionsEnd))), kErrorFileDeletionCount);
  // Only the last byte missing.
  EXPECT_EQ(readBlock(block.substr(0, block.size() - 1)), kErrorEndMarker);
  // Nothing after the end marker is read.
  EXPECT_EQ(readBlock(block + "trailing bytes"), kSettingsOk);
}

TEST(SettingsLimits, OversizedLengthsDoNotAllocate) {
  // A damaged picture length far beyond the block: the reader must not try to
  // hold 2 GiB; the rest of the block then reads as empty and a list limit
  // ends the read, as with any other truncation.
  RawBlock withPicture;
  // These four characters serve as a landmark for finding the picture in the built block, so they
  // must not occur earlier in it.
  withPicture.backgroundPicture = "PIC!";
  std::string block = withPicture.build();
  // The picture's length is stored in the four bytes directly before its data.
  const std::size_t at = block.find("PIC!") - 4;
  // Stored low byte first, these bytes are 0x7FFFFFFF or 2147483647, the largest positive 32-bit
  // value. It passes as a positive length, so a check for negative lengths alone would not stop
  // it.
  block.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  // The deletion list ends only at its terminator text. Empty texts never match that, so records
  // pile up until the limit of 1001 is passed.
  EXPECT_EQ(readBlock(block), kErrorFileDeletionCount);
}

// One row of the writer's table: change breaks a complete Settings, and fieldInMessage is the
// field name the error text must begin with, including any index.
struct WriterRefusal {
  const char* name;
  std::function<void(Settings&)> change;
  const char* fieldInMessage;
};

// The cases depend on what fullSettings() holds: at least two deletions, one window-close record,
// two rows of strings and three languages, as they index or shrink these. Some break the agreement
// between two fields, and the message must then name a particular one: an emptied UninstallerPatch
// is reported under UninstallerPatchOffset.
TEST(SettingsWriter, RefusesWhatTheBlockCannotCarry) {
  const WriterRefusal cases[] = {
      {"zero byte in a text", [](Settings& s) { s.Publisher = std::string("a\0b", 3); }, "Publisher"},
      {"zero byte in a language string",
       [](Settings& s) { s.Languages.LanguageStrings[1][2] = std::string("\0", 1); }, "LanguageStrings[1][2]"},
      {"PhaseDelay", [](Settings& s) { s.PhaseDelay = 10000; }, "PhaseDelay"},
      {"BitmapSize", [](Settings& s) { s.BitmapSize = 101; }, "BitmapSize"},
      {"BitmapSize negative", [](Settings& s) { s.BitmapSize = -1; }, "BitmapSize"},
      {"TitleSize inf", [](Settings& s) { s.TitleSize = std::numeric_limits<double>::infinity(); }, "TitleSize"},
      {"TitleSize NaN", [](Settings& s) { s.TitleSize = std::numeric_limits<double>::quiet_NaN(); }, "TitleSize"},
      {"TitleSize 1e9", [](Settings& s) { s.TitleSize = 1e9; }, "TitleSize"},
      {"TitleSize negative", [](Settings& s) { s.TitleSize = -0.5; }, "TitleSize"},
      {"SubtitleSize -inf",
       [](Settings& s) { s.SubtitleSize = -std::numeric_limits<double>::infinity(); }, "SubtitleSize"},
      {"SubtitleSize above 20", [](Settings& s) { s.SubtitleSize = 20.5; }, "SubtitleSize"},
      {"21 licenses", [](Settings& s) { s.LicenseTexts.assign(21, "x"); }, "LicenseTexts"},
      {"21 readmes", [](Settings& s) { s.ReadmeTexts.assign(21, "x"); }, "ReadmeTexts"},
      {"blank volume name", [](Settings& s) { s.VolumeBaseName = "\t"; }, "VolumeBaseName"},
      {"deletion terminator",
       [](Settings& s) { s.FileDeletions[1].Pattern = kFileDeletionsEnd; }, "FileDeletions[1].Pattern"},
      {"1002 deletions", [](Settings& s) { s.FileDeletions.resize(1002); }, "FileDeletions"},
      {"10001 associations", [](Settings& s) { s.FileAssociations.resize(10001); }, "FileAssociations"},
      {"10001 shortcuts", [](Settings& s) { s.Shortcuts.resize(10001); }, "Shortcuts"},
      {"10001 registry entries", [](Settings& s) { s.RegistryEntries.resize(10001); }, "RegistryEntries"},
      {"window-close terminator",
       [](Settings& s) { s.AutoClose[0].WindowClass = kAutoCloseEnd; }, "AutoClose[0].WindowClass"},
      {"1001 window-close records", [](Settings& s) { s.AutoClose.resize(1001); }, "AutoClose"},
      {"no languages",
       [](Settings& s) {
         s.Languages.LanguageNames.clear();
         // The rows are emptied along with the names, so their width still agrees with the
         // language count and the count is the only fault left.
         for (auto& row : s.Languages.LanguageStrings) row.clear();
       },
       "LanguageNames"},
      {"201 languages",
       [](Settings& s) {
         s.Languages.LanguageNames.assign(201, "L");
         // Each row is widened to 201 texts to match the names; otherwise the case would also
         // break the rule on row width.
         for (auto& row : s.Languages.LanguageStrings) row.assign(201, "t");
       },
       "LanguageNames"},
      {"no strings", [](Settings& s) { s.Languages.LanguageStrings.clear(); }, "LanguageStrings"},
      {"10001 strings",
       [](Settings& s) { s.Languages.LanguageStrings.assign(10001, std::vector<std::string>(3)); },
       "LanguageStrings"},
      {"row of the wrong width", [](Settings& s) { s.Languages.LanguageStrings[0].pop_back(); },
       "LanguageStrings[0]"},
      {"subtitle without position", [](Settings& s) { s.SubtitlePosition = 0; }, "SubtitlePosition"},
      {"master product without flag",
       [](Settings& s) { s.ProductFlags.setWord1(kWord1RequireMasterProduct, false); }, "MasterProduct"},
      {"patch without uninstall support",
       [](Settings& s) { s.ProductFlags.setWord1(kWord1UninstallSupport, false); }, "UninstallerPatch"},
      {"offset of an empty patch", [](Settings& s) { s.UninstallerPatch.clear(); }, "UninstallerPatchOffset"},
  };
  for (const WriterRefusal& c : cases) {
    Settings s = fullSettings();
    c.change(s);
    // The preset text shows whether a refused write touches the caller's block: it must still be
    // there afterwards.
    std::string block = "kept", error;
    EXPECT_FALSE(writeSettings(s, &block, &error)) << c.name;
    EXPECT_EQ(block, "kept") << c.name;
    // Compares the field name together with its colon, so a longer name or an added index does not
    // pass. For PhaseDelay the first 11 characters must be "PhaseDelay:". An error text that is
    // too short simply compares unequal.
    EXPECT_EQ(error.compare(0, std::strlen(c.fieldInMessage) + 1, std::string(c.fieldInMessage) + ":"), 0)
        << c.name << ": " << error;
  }
}

TEST(SettingsWriter, AcceptsTheLimitsThemselves) {
  Settings s = fullSettings();
  // resize keeps the records already there and appends default ones, so empty records must be
  // acceptable to both the writer and the reader.
  s.FileDeletions.resize(1001);
  s.AutoClose.resize(1000);
  s.LicenseTexts.assign(20, "l");
  s.ReadmeTexts.assign(20, "r");
  s.BitmapSize = 0;
  // The largest title size and the smallest subtitle size, to show that both ends of the range are
  // included.
  s.TitleSize = kMaxTextSizeFactor;
  s.SubtitleSize = 0;
  std::string block, error;
  ASSERT_TRUE(writeSettings(s, &block, &error)) << error;
  // Reading the written block back shows that writer and reader agree on these limits; a stricter
  // reader would reject blocks the writer produces.
  EXPECT_EQ(readBlock(block), kSettingsOk);
}
