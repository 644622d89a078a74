// The settings writer and reader are inverses, and both follow the field
// table laid out independently in settings_test_blocks.h.
#include <gtest/gtest.h>

#include "archive/checksum.h"
#include "archive/settings_reader.h"
#include "builder/inspect_settings.h"
#include "builder/settings_writer.h"
#include "tests/unit/settings_test_blocks.h"

using settings_test::fullSettings;
using settings_test::RawBlock;

namespace {

// Reads a block as stored: no defaults, no system actions.
int readStored(const std::string& block, Settings* out) {
  // The checksum is computed from the very block passed in, so it matches whatever the bytes are,
  // and a failing result points to the layout instead.
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = ArchiveChecksum(block);
  // With the actions off, the read gets by without an environment or variables for the names and
  // the automatic mode, so none are set.
  context.applyReadActions = false;
  return readSettings(&stream, context, out);
}

// A failed write is recorded with the writer's own message and the block is returned all the same,
// so the comparison in the calling test still runs.
std::string written(const Settings& s) {
  std::string block, error;
  EXPECT_TRUE(writeSettings(s, &block, &error)) << error;
  return block;
}

// Comparing two of these texts checks the named fields in one step, and the difference in the
// failure message shows which field went wrong.
std::string json(const Settings& s) {
  std::string out;
  printSettings(s, true, out);
  return out;
}

// The sizes are checked with ASSERT because the loops index b by the length of a. A failed ASSERT
// leaves only this helper, not the calling test. Associations, registry entries and the other
// members of a shortcut are not compared here; EveryFieldComesBack covers them by writing the
// record again and comparing the blocks.
void expectRecordsEqual(const Settings& a, const Settings& b) {
  ASSERT_EQ(a.FileDeletions.size(), b.FileDeletions.size());
  for (std::size_t i = 0; i < a.FileDeletions.size(); ++i) {
    EXPECT_EQ(a.FileDeletions[i].Pattern, b.FileDeletions[i].Pattern);
    EXPECT_EQ(a.FileDeletions[i].Condition, b.FileDeletions[i].Condition);
    EXPECT_EQ(a.FileDeletions[i].Value, b.FileDeletions[i].Value);
    EXPECT_EQ(a.FileDeletions[i].Flags, b.FileDeletions[i].Flags);
  }
  ASSERT_EQ(a.Shortcuts.size(), b.Shortcuts.size());
  for (std::size_t i = 0; i < a.Shortcuts.size(); ++i) {
    EXPECT_EQ(a.Shortcuts[i].Target, b.Shortcuts[i].Target);
    EXPECT_EQ(a.Shortcuts[i].Folder, b.Shortcuts[i].Folder);
    EXPECT_EQ(a.Shortcuts[i].OnDesktop, b.Shortcuts[i].OnDesktop);
    EXPECT_EQ(a.Shortcuts[i].InStartup, b.Shortcuts[i].InStartup);
    EXPECT_EQ(a.Shortcuts[i].NoRemoval, b.Shortcuts[i].NoRemoval);
    EXPECT_EQ(a.Shortcuts[i].ExpandTarget, b.Shortcuts[i].ExpandTarget);
  }
  ASSERT_EQ(a.AutoClose.size(), b.AutoClose.size());
  for (std::size_t i = 0; i < a.AutoClose.size(); ++i) {
    EXPECT_EQ(a.AutoClose[i].WindowClass, b.AutoClose[i].WindowClass);
    EXPECT_EQ(a.AutoClose[i].WindowTitle, b.AutoClose[i].WindowTitle);
    EXPECT_EQ(a.AutoClose[i].Flags, b.AutoClose[i].Flags);
  }
}

}  // namespace

// Checks the same round trip in three ways: the printed forms must agree, the record must write to
// the same bytes again, and fields that the printed form only sums up are compared directly.
TEST(SettingsRoundTrip, EveryFieldComesBack) {
  const Settings original = fullSettings();
  const std::string block = written(original);

  Settings read;
  ASSERT_EQ(readStored(block, &read), kSettingsOk);

  // The printed form covers every field by name (bytes by size and checksum).
  Settings expected = original;
  // fullSettings sets the 64-bit flag but leaves Requested64Bit alone, so the copy has to be
  // adjusted before the two texts can match.
  expected.Requested64Bit = true;  // derived from the flag as read
  EXPECT_EQ(json(read), json(expected));
  // Byte for byte: writing what was read gives the same block.
  EXPECT_EQ(written(read), block);

  // Fields the printed form shows only in summary.
  EXPECT_EQ(read.BackgroundPicture, original.BackgroundPicture);
  EXPECT_EQ(read.DesktopFolderIcon, original.DesktopFolderIcon);
  EXPECT_EQ(read.UninstallerPatch, original.UninstallerPatch);
  EXPECT_EQ(read.UninstallerPatchOffset, original.UninstallerPatchOffset);
  EXPECT_EQ(read.Reserved, original.Reserved);
  EXPECT_EQ(read.ProductFlags, original.ProductFlags);
  EXPECT_EQ(read.UninstallerTime, original.UninstallerTime);
  EXPECT_EQ(read.TitleSize, original.TitleSize);
  EXPECT_EQ(read.SubtitleSize, original.SubtitleSize);
  EXPECT_EQ(read.Languages.LanguageStrings, original.Languages.LanguageStrings);
  expectRecordsEqual(read, original);
}

TEST(SettingsRoundTrip, ConditionalFieldsAbsentWhenTheirSwitchIsOff) {
  Settings s = fullSettings();
  // Clears uninstall support and the master product switch together, while the subtitle hangs on
  // its position below. The values they control are emptied too, since they would not come back
  // and the printed forms would differ.
  s.ProductFlags = ProductFlags::fromWords(0, 0);
  s.SubtitlePosition = 0;
  s.SubtitleColor = 0;
  s.SubtitleSize = 0;
  s.SubtitleText.clear();
  s.SubtitleFont.clear();
  s.MasterProduct.clear();
  s.UninstallerPatch.clear();
  s.UninstallerPatchOffset = 0;

  const std::string block = written(s);
  Settings read;
  ASSERT_EQ(readStored(block, &read), kSettingsOk);
  // No correction for Requested64Bit is needed here, because the 64-bit flag is off.
  EXPECT_EQ(json(read), json(s));
  // Without the three conditional parts the block is shorter by exactly
  // their bytes: subtitle (4 + 8 + two texts), master text, patch (4 + 4 + n).
  const std::string withAll = written(fullSettings());
  const Settings f = fullSettings();
  // Each text counts one byte more for its closing zero. With the values of fullSettings this is
  // 12 + 9 + 8 for the subtitle, 15 for the master text and 8 + 7 for the patch, 59 bytes in all.
  // The subtitle position byte is stored in both blocks, so it is not counted.
  const std::size_t conditional = 4 + 8 + f.SubtitleText.size() + 1 + f.SubtitleFont.size() + 1 +
                                  f.MasterProduct.size() + 1 + 4 + 4 + f.UninstallerPatch.size();
  EXPECT_EQ(withAll.size() - block.size(), conditional);
}

// Uninstall support stays on, so a length of zero is stored with neither offset nor bytes behind
// it. The language names come later in the block and would be read from the wrong place if the
// reader took an offset anyway.
TEST(SettingsRoundTrip, UninstallSupportWithEmptyPatchStoresOnlyTheLength) {
  Settings s = fullSettings();
  s.UninstallerPatch.clear();
  s.UninstallerPatchOffset = 0;
  Settings read;
  ASSERT_EQ(readStored(written(s), &read), kSettingsOk);
  EXPECT_TRUE(read.UninstallerPatch.empty());
  EXPECT_EQ(read.UninstallerPatchOffset, 0);
  EXPECT_EQ(read.Languages.LanguageNames, s.Languages.LanguageNames);
}

// The writer lays the block out exactly as the independent field table does.
TEST(SettingsRoundTrip, WriterMatchesTheFieldTable) {
  // Two switch settings times two subtitle positions give four blocks. The flags for the patch and
  // the master text are set together, so word1 alone decides whether both are expected.
  for (std::uint32_t word1 : {0u, kWord1UninstallSupport | kWord1RequireMasterProduct}) {
    for (std::uint32_t subtitle : {0u, 5u}) {
      RawBlock raw;
      raw.word1 = word1;
      raw.word2 = kWord2NoGreetingPage;
      raw.subtitlePosition = subtitle;
      raw.backgroundPicture = "PIC";
      // Set in each round, but build() writes the patch only when word1 has uninstall support.
      // That is why the expected patch below depends on word1.
      raw.patchLength = 2;
      raw.patch = "xy";
      const std::string expected = raw.build();

      Settings read;
      ASSERT_EQ(readStored(expected, &read), kSettingsOk) << word1 << " " << subtitle;
      EXPECT_EQ(read.Publisher, "Pub");
      EXPECT_EQ(read.BackgroundPicture, "PIC");
      EXPECT_EQ(read.SubtitleText, subtitle ? "Subtitle" : "");
      EXPECT_EQ(read.MasterProduct, word1 ? "Master" : "");
      EXPECT_EQ(read.UninstallerPatch, word1 ? "xy" : "");
      // 16 is the offset that build() puts in front of a patch that is not empty.
      EXPECT_EQ(read.UninstallerPatchOffset, word1 ? 16 : 0);
      // These three fields lie behind the picture, the subtitle and the master text. If the reader
      // took a wrong number of bytes for one of those, the values here would be shifted.
      EXPECT_EQ(read.Reserved[19], 0x5A);
      EXPECT_EQ(read.ExcludedSystems, 0x1000u);
      EXPECT_EQ(read.VolumeSequence, 77);
      // The writer has to reproduce bytes that it did not lay out itself. A mistake made alike in
      // writer and reader would pass the plain round trip but not this comparison.
      EXPECT_EQ(written(read), expected) << word1 << " " << subtitle;
    }
  }
}
