// The uninstall record's values, their order and the omit-when-empty rule.
#include <gtest/gtest.h>

#include "uninstall/record.h"

namespace {

// Checks the list of registry values that describes an installation, built from the settings and a
// source structure without touching a registry. One call yields the values written before, another
// those that come after; each entry carries a name, a text or number, and a mark for removal. The
// two helpers split such a list by that mark, keeping its order, and look up one entry by name.
// Tests start from the same basic source and fill in only what they need, so a value left empty
// there shows up as marked for removal.
std::vector<std::string> names(const std::vector<RecordValue>& values, bool removed) {
  std::vector<std::string> out;
  for (const RecordValue& v : values)
    if (v.remove == removed) out.push_back(v.name);
  return out;
}

// The pointer goes into the caller's vector and is valid only as long as that vector is. Null
// means the name is not in the list at all, which differs from an entry marked for removal.
const RecordValue* find(const std::vector<RecordValue>& values, const std::string& name) {
  for (const RecordValue& v : values)
    if (v.name == name) return &v;
  return nullptr;
}

// Leaves the shared folder, fonts, shared files and installation folder unset, so their values
// count as empty until a test fills them.
RecordSource source() {
  RecordSource s;
  s.uninstallerPath = "C:\\App\\Uninstall\\uninst.exe";
  s.uninstallName = "Demo";
  s.productName = "Demo Product";
  s.ownPath = "C:\\Setup\\setup.exe";
  s.fallbackTitle = "Fallback";
  return s;
}

TEST(UninstallRecord, FullSettingsStoreEveryValueInTableOrder) {
  Settings s;
  s.DisplayVersion = "2.15.3";
  s.Publisher = "Vendor";
  s.ProductRegistry = "Vendor\\Demo";
  s.ProductStartMenu = "Demo";
  s.UninstallBatch1 = "echo 1";
  s.UninstallBatch2 = "echo 2";
  s.UninstallSubdir = "Uninstall";
  s.ShortcutMode = 1;
  s.TopColor = 1;
  s.BottomColor = 2;
  s.ProductFlags.setWord1(0x8000, true);
  RecordSource src = source();
  src.sharedDir = "C:\\Common";
  src.fontList = "\"F\" \"f.ttf\" ";
  src.sharedFilesText = "\"C:\\x.dll\"";
  std::vector<RecordValue> values = recordValuesBefore(s, src);
  // Comparing whole vectors checks the order as well as the names, so a new value must be added
  // here at its place in the table.
  EXPECT_EQ(names(values, false),
            (std::vector<std::string>{"UninstallString", "QuietUninstallString", "DisplayName", "InstallSource",
                                      "DisplayVersion", "Publisher", "VersionMajor", "VersionMinor",
                                      "ProductRegistry", "ProductStartMenu", "SharedPath", "ProductFonts",
                                      "ProductFlags", "UninstallBatch1", "UninstallBatch2", "SharedFiles",
                                      "UninstallSubdir", "ShortcutMode", "DisplayTitle", "TitleColor", "TopColor",
                                      "BottomColor", "MonoColor", "TitleShadow", "TitlePosition", "TitleFont",
                                      "TaskbarText", "BitmapSize", "StretchMode"}));
  // Both commands quote the program path and the uninstall name, not the product name; the quiet
  // one differs by "/a" before "/u:".
  EXPECT_EQ(find(values, "UninstallString")->text, "\"C:\\App\\Uninstall\\uninst.exe\" /u:\"Demo\"");
  EXPECT_EQ(find(values, "QuietUninstallString")->text, "\"C:\\App\\Uninstall\\uninst.exe\" /a /u:\"Demo\"");
  // "2.15.3" gives 2 and 15; the third part is left out of the numbers.
  EXPECT_EQ(find(values, "VersionMajor")->value, 2u);
  EXPECT_EQ(find(values, "VersionMinor")->value, 15u);
  EXPECT_EQ(find(values, "MonoColor")->value, 0u);
  EXPECT_EQ(find(values, "DisplayTitle")->text, "Fallback");
}

TEST(UninstallRecord, EmptySettingsOmitTheOptionalValues) {
  Settings s;  // no version, publisher, lists; one-colour background
  std::vector<RecordValue> values = recordValuesBefore(s, source());
  // These entries are in the list with the removal mark, so an empty setting is reported by name
  // instead of being skipped.
  EXPECT_EQ(names(values, true),
            (std::vector<std::string>{"DisplayVersion", "Publisher", "ProductRegistry", "ProductStartMenu",
                                      "SharedPath", "ProductFonts", "UninstallBatch1", "UninstallBatch2",
                                      "SharedFiles", "UninstallSubdir", "ShortcutMode", "BottomColor"}));
  // Without a version there is no entry for its numbers, not even one marked for removal.
  EXPECT_EQ(find(values, "VersionMajor"), nullptr);
  EXPECT_EQ(find(values, "BitmapSize"), nullptr);
  EXPECT_EQ(find(values, "MonoColor")->value, 1u);
  // Flags are stored even when no bit is set, as the text "0".
  EXPECT_EQ(find(values, "ProductFlags")->text, "0");
}

TEST(UninstallRecord, FlagsWithTopBitAreANegativeNumber) {
  Settings s;
  s.ProductFlags = ProductFlags::fromWords(0x4, 0x80000000u);
  // The first word is the low half: 0x8000000000000004 read as a signed 64-bit number is -2^63 +
  // 4. The temporary vector lasts until the comparison ends; keeping the pointer beyond this
  // statement would leave it dangling.
  EXPECT_EQ(find(recordValuesBefore(s, source()), "ProductFlags")->text, "-9223372036854775804");
}

// A dot decides whether there are numbers: "10" has none and gives false, while ".5" counts as 0
// and 5. A leading "v" is skipped, a minus sign is kept, and "x" after the dot reads as 0.
TEST(UninstallRecord, VersionNumbers) {
  struct Case {
    const char* version;
    bool has;
    std::int32_t major, minor;
  } cases[] = {{"2.15.3", true, 2, 15}, {"v3.-1", true, 3, -1}, {"10", false, 0, 0},
               {".5", true, 0, 5},      {"1.x", true, 1, 0},     {"", false, 0, 0}};
  for (const Case& c : cases) {
    std::int32_t major = 0, minor = 0;
    EXPECT_EQ(versionNumbers(c.version, &major, &minor), c.has) << c.version;
    // On false the two outputs are not checked, so callers should not rely on them.
    if (!c.has) continue;
    EXPECT_EQ(major, c.major) << c.version;
    EXPECT_EQ(minor, c.minor) << c.version;
  }
}

TEST(UninstallRecord, InstallLocationAndDateComeLast) {
  RecordSource src = source();
  src.installDir = "C:\\App";
  src.installDate = "1/15/24 10:00:00am";
  std::vector<RecordValue> after = recordValuesAfter(src);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].name, "InstallLocation");
  EXPECT_EQ(after[0].text, "C:\\App");
  EXPECT_EQ(after[1].name, "InstallDate");
  // The marker of a folder that held files before: omitted unless it did.
  EXPECT_EQ(after[2].name, "FolderHeldFiles");
  // The marker is a number in both states and stays in the list, so the count of three doesn't
  // depend on it; only the removal mark changes.
  EXPECT_TRUE(after[2].number);
  EXPECT_TRUE(after[2].remove);
  src.folderHeldFiles = true;
  after = recordValuesAfter(src);
  EXPECT_FALSE(after[2].remove);
  EXPECT_EQ(after[2].value, 1u);
}

}  // namespace
