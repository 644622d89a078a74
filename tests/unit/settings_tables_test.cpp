// The flag tables, the language table helpers and the printed form.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "archive/flags.h"
#include "archive/language_table.h"
#include "builder/inspect_settings.h"
#include "tests/unit/settings_test_blocks.h"

// Walks both tables through one view of pointer and count. The sets catch repeats, since insert
// reports false for a value already present. Bits are compared as pairs of word and mask, because
// the same mask may stand in both words.
TEST(FlagTables, EveryBitOnceUnderOneName) {
  struct Table {
    const FlagBit* bits;
    std::size_t count;
  } tables[] = {{kProductFlagTable, kProductFlagCount}, {kExcludedSystemTable, kExcludedSystemCount}};
  for (const Table& t : tables) {
    std::set<std::string> names;
    std::set<std::pair<int, std::uint32_t>> bits;
    for (std::size_t i = 0; i < t.count; ++i) {
      const FlagBit& b = t.bits[i];
      EXPECT_TRUE(names.insert(b.name).second) << b.name;
      EXPECT_TRUE(bits.insert({b.word, b.mask}).second) << b.name;
      // Masking with the value less one clears the lowest set bit, so a single bit leaves zero:
      // 0x100 & 0x0FF is 0, while 0x6 & 0x5 leaves 0x4. Zero would pass this as well and is ruled
      // out first.
      EXPECT_TRUE(b.mask != 0 && (b.mask & (b.mask - 1)) == 0) << b.name << " is not a single bit";
      // Compares addresses, so the lookup has to return the table's own entry.
      EXPECT_EQ(findFlagBit(t.bits, t.count, b.name), &b);
    }
  }
  // The lookup respects case, and both an unknown name and a null name give a null pointer.
  EXPECT_EQ(findFlagBit(kProductFlagTable, kProductFlagCount, "automaticmode"), nullptr);
  EXPECT_EQ(findFlagBit(kProductFlagTable, kProductFlagCount, nullptr), nullptr);
  const FlagBit* automatic = findFlagBit(kProductFlagTable, kProductFlagCount, "AutomaticMode");
  // Ends the test if the name is missing, since the next lines go through the pointer.
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->word, 1);
  EXPECT_EQ(automatic->mask, 0x100u);
}

TEST(ProductFlagWords, WordOneIsTheLowHalf) {
  ProductFlags f = ProductFlags::fromWords(0x11223344u, 0x55667788u);
  EXPECT_EQ(f.value, 0x5566778811223344ull);
  // Sets 0x00010000, which turns 0x55667788 into 0x55677788. Clearing 0x4 in the other word turns
  // 0x11223344 into 0x11223340. The two checks that follow show that a change in one half leaves
  // the other alone.
  f.setWord2(kWord2Target64Bit, true);
  f.setWord1(0x4, false);
  EXPECT_EQ(f.word1(), 0x11223340u);
  EXPECT_EQ(f.word2(), 0x55677788u);
  EXPECT_TRUE(f.word2Has(kWord2Target64Bit));
  EXPECT_FALSE(f.word1Has(kWord1UninstallSupport));
}

TEST(LanguageTableHelpers, LineBreaksBecomeCrLf) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\r\nb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\n\rb", "a\r\nb"},
      {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\rb", "a\r\n\r\nb"},
      {"a\r\n\rb", "a\r\n\r\nb"},
      {"a\n\r\nb", "a\r\n\r\nb"},
      {"\n", "\r\n"},
      {"end\r", "end\r\n"},
  };
  // Breaks are taken from left to right, and a pair needs two different characters. "\r\n\r" is a
  // pair and a lone CR, "\n\r\n" is a pair and a lone LF, and "\r\r" is two single breaks, so each
  // of them gives two CR LF.
  for (const auto& c : cases) {
    // normaliseLineBreaks changes its argument in place, so it needs a string of its own.
    std::string text = c.first;
    normaliseLineBreaks(text);
    EXPECT_EQ(text, c.second) << c.first;
  }
}

TEST(LanguageTableHelpers, InitialLanguageAndLookup) {
  EXPECT_EQ(chooseInitialLanguage({}), 0);
  EXPECT_EQ(chooseInitialLanguage({"Deutsch", "Dansk"}), 0);
  // The blank at the end of the third name spoils the exact match, so the first entry is taken. In
  // the next line two entries match and the later one wins.
  EXPECT_EQ(chooseInitialLanguage({"English", "Deutsch", "English "}), 0);
  EXPECT_EQ(chooseInitialLanguage({"English", "English", "Deutsch"}), 1);

  LanguageTable table;
  table.LanguageNames = {"A", "B"};
  // The outer index is the string and the inner one the language, so string 1 in language 1 is
  // "b1".
  table.LanguageStrings = {{"a0", "b0"}, {"a1", "b1"}};
  table.currentLanguage = 1;
  ASSERT_NE(languageEntry(table, 1), nullptr);
  EXPECT_EQ(*languageEntry(table, 1), "b1");
  EXPECT_EQ(languageEntry(table, 2), nullptr);
  EXPECT_EQ(languageEntry(table, -1), nullptr);
  // There are two languages, so 2 is one past the end. The lookup then gives null even though
  // string 0 exists.
  table.currentLanguage = 2;
  EXPECT_EQ(languageEntry(table, 0), nullptr);
}

TEST(PrintSettings, FlagsByNameAndEveryFieldInBothForms) {
  Settings s = settings_test::fullSettings();
  std::string text, json;
  printSettings(s, false, text);
  printSettings(s, true, json);

  // These names come from both flag words and from the excluded systems. JSON must show them as
  // quoted strings, while the text form only has to contain them.
  for (const char* name : {"UninstallSupport", "RequireMasterProduct", "DetailedLog", "Target64Bit",
                           "WholeScreen", "Win32s", "Windows95"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_NE(json.find(std::string("\"") + name + "\""), std::string::npos) << name;
  }
  // Bits no table names are shown as numbers.
  EXPECT_NE(text.find("unknown: 0x00000008"), std::string::npos);
  // The leftover bits are the ones fullSettings adds on purpose: 0x8 in word 1, 0x80000000 in word
  // 2 and 0x40000000 in ExcludedSystems.
  EXPECT_NE(json.find("\"unknown\": \"0x80000000\""), std::string::npos);
  EXPECT_NE(json.find("\"unknown\": \"0x40000000\""), std::string::npos);
  // Escapes.
  EXPECT_NE(text.find("\"Line 1\\r\\nLine 2\""), std::string::npos);
  // The stored byte E7 is a c with cedilla in code page 1252. The text form shows it as the UTF-8
  // bytes C3 A7 and JSON as an escape. The literal is split because the "a" that follows would be
  // read as one more hex digit.
  EXPECT_NE(text.find("\"Fran\xC3\xA7" "ais\""), std::string::npos);
  EXPECT_NE(json.find("\"Fran\\u00E7ais\""), std::string::npos);
  EXPECT_NE(json.find("\"app.exe \\\"%1\\\"\""), std::string::npos);
  // Every field name of the record appears in both forms.
  for (const char* field :
       {"TaskbarText", "DisplayTitle", "TitleSize", "DialogPosition", "PhaseDelay", "ShortcutMode",
        "UninstallerTime", "Publisher", "ProductName", "ProductDescription", "SharedPath", "ProductStartMenu",
        "DisplayVersion", "DefaultInstallDir", "ProductRegistry", "BitmapSize", "StretchMode", "LicenseTexts",
        "ReadmeTexts", "UninstallSubdir", "VolumeBaseName", "UninstallerName", "UninstallKey", "InstallDirValue",
        "TitleColor", "TitleShadow", "TitlePosition", "TitleFont", "TopColor", "BottomColor", "MonoColor",
        "BackgroundPicture", "SubtitlePosition", "SubtitleColor", "SubtitleSize", "SubtitleText", "SubtitleFont",
        "MasterProduct", "DesktopFolderName", "DesktopFolderIcon", "PreInstallBatch", "PostInstallBatch",
        "ExitBatch", "UninstallBatch1", "UninstallBatch2", "Reserved", "ExcludedSystems", "ReadDataFromFile",
        "AdminRequirement", "FinishOpenTarget", "FinishRunCommand", "VolumeSequence", "WarnVersion", "Password",
        "MinimumInstalledVersion", "FirewallRules", "UninstallerPatch", "FileDeletions", "FileAssociations",
        "Shortcuts", "RootShortcutTarget", "RootShortcutName", "RegistryEntries", "AutoClose", "LanguageCount",
        "StringCount", "LanguageNames", "LanguageStrings"}) {
    // The colon ties the match to the end of a label, so a longer name that merely begins the same
    // way does not count.
    EXPECT_NE(text.find(std::string(field) + ":"), std::string::npos) << field;
    EXPECT_NE(json.find(std::string("\"") + field + "\":"), std::string::npos) << field;
  }
  // The JSON form is balanced and ends its object.
  int depth = 0;
  bool inString = false;
  // Counts brackets outside strings only. Inside a string a backslash skips the next character, so
  // an escaped quote, as in the "app.exe" command, does not end the string.
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
      // Checked at each closing bracket, because one that comes before its opener could still add
      // up to zero at the end.
      EXPECT_GE(depth, 0);
    }
  }
  EXPECT_EQ(depth, 0);
  EXPECT_FALSE(inString);
  EXPECT_EQ(json.substr(json.size() - 2), "}\n");
}
