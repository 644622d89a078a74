// The lines of the record's RegistryChanges value: their text, what is
// refused, and what recording and undoing do on the fake registry.
#include "uninstall/registry_changes.h"

#include "platform/registry.h"
#include "tests/unit/actions_fixture.h"
#include "uninstall/record.h"

namespace {

RegistryChange value(plat::KeyHandle root, const std::string& key, const std::string& name, bool present,
                     std::uint32_t type = 0, const std::string& data = "") {
  RegistryChange c;
  c.kind = RegistryChange::kValue;
  c.root = root;
  c.key = key;
  c.name = name;
  c.before.present = present;
  c.before.type = type;
  c.before.data = data;
  return c;
}

TEST(RegistryChangeLines, WriteAndReadBack) {
  RegistryChange key;
  key.kind = RegistryChange::kCreatedKey;
  key.root = plat::kHkeyCurrentUser;
  key.key = "Software\\V";
  RegistryChange font;
  font.kind = RegistryChange::kFontFile;
  font.name = "Demo.ttf";
  struct Case {
    RegistryChange change;
    const char* line;
  };
  const Case cases[] = {
      {value(plat::kHkeyLocalMachine, "Software\\O", "", false), "value HKLM x536F6674776172655C4F x -"},
      {value(plat::kHkeyClassesRoot, "A", "N", true, plat::kRegExpandSz, std::string("%\0\r\n \xFF", 6)),
       "value HKCR x41 x4E 2 x25000D0A20FF"},
      {key, "key HKCU x536F6674776172655C56"},
      {font, "fontfile x44656D6F2E747466"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(registryChangeLine(c.change), c.line);
    RegistryChange read;
    ASSERT_TRUE(parseRegistryChange(c.line, &read));
    EXPECT_EQ(read, c.change);
  }
}

// Lines that could widen a deletion, or that are damaged, are never used.
TEST(RegistryChangeLines, RefusedLines) {
  const char* refused[] = {
      "key HKLM x",                    // no key: the root itself
      "key HKLM x5C",                  // "\"
      "key HKLM x536F6674776172655C",  // "Software\"
      "key HKLM x5C536F667477617265",  // "\Software"
      "key HKLM x415C5C42",            // "A\\B"
      "key HKLM x2020",                // blanks only
      "value HKCR x -",                // a value of the root
      "key HKXX x41",                  // no such root
      "key HKLM 41",                   // not marked as hex
      "key HKLM x4",                   // odd digits
      "key HKLM x4G",                  // not a digit
      "value HKLM x41 x 1",            // type without data
      "value HKLM x41 x z x41",        // type not a number
      "fontfile x2E2E",                // ".."
      "fontfile x615C62",              // "a\b"
      "fontfile x433A61",              // "C:a"
      "fontfile x",                    // no name
      "something else",
      "",
  };
  for (const char* line : refused) {
    RegistryChange read;
    EXPECT_FALSE(parseRegistryChange(line, &read)) << line;
  }
}

class RegistryChanges : public ActionsTest {};

// A key path without content never reaches the registry: neither the
// recording nor the undo of a hand-made line can delete a root.
TEST_F(RegistryChanges, UndoRefusesKeysThatWouldWidenTheDeletion) {
  fake::regPutString("HKLM\\Software\\Other", "v", "1");
  const std::string before = fake::regDump("HKLM");
  undoRegistryChanges({"key HKLM x", "key HKLM x5C", "key HKLM x536F6674776172655C", "value HKLM x x -",
                       "value HKLM x536F6674776172655C x76 -"});
  EXPECT_EQ(fake::regDump("HKLM"), before);
  recordCreatedKey(plat::kHkeyLocalMachine, "");
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\");
  recordValueBefore(plat::kHkeyLocalMachine, "\\", "v", RegistryValue());
  EXPECT_EQ(registryChangeLines, "");
}

// A value recorded once keeps its first state; a key once.
TEST_F(RegistryChanges, FirstStateWins) {
  RegistryValue theirs{true, plat::kRegSz, "theirs"}, ours{true, plat::kRegSz, "ours"};
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\O", "v", theirs);
  recordValueBefore(plat::kHkeyLocalMachine, "software\\o", "v", ours);
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\O", "V2", ours);
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\N");
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\n");
  EXPECT_EQ(registryChangeLines,
            "value HKLM x536F6674776172655C4F x76 1 x746865697273\r\n"
            "value HKLM x536F6674776172655C4F x5632 1 x6F757273\r\n"
            "key HKLM x536F6674776172655C4E\r\n");
  // A reinstallation starts from the earlier lines and adds nothing twice.
  continueRegistryChanges("value HKLM x536F6674776172655C4F x76 1 x746865697273\r\ndamaged\n");
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\O", "v", ours);
  EXPECT_EQ(registryChangeLines, "value HKLM x536F6674776172655C4F x76 1 x746865697273\r\n");
}

// A created key that holds something else by now (another program's value)
// stays; the value of ours in it goes.
TEST_F(RegistryChanges, CreatedKeyWithOthersValuesStays) {
  RegistryKey key;
  ASSERT_NE(openRecordingCreatedKeys(key, plat::kHkeyLocalMachine, "Software\\New\\Deeper", plat::kKeyAllAccess),
            kRegOpenFailed);
  RegistryValue before;
  ASSERT_TRUE(key.readValue("ours", &before));
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\New\\Deeper", "ours", before);
  key.writeText("ours", "x");
  key.closeAll();
  fake::regPutString("HKLM\\Software\\New", "later", "theirs");
  std::vector<std::string> lines = registryChangeList(registryChangeLines);
  ASSERT_EQ(lines.size(), 3u);  // two created keys, one value
  undoRegistryChanges(lines);
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\New\\Deeper"));
  EXPECT_TRUE(fake::regValue("HKLM\\Software\\New", "later", nullptr, nullptr));
}

// The record step stores the lines last, after its own write outside the
// product's keys (the installation folder's value), and only when there are
// any; an author's entry with a full path is one of them.
TEST_F(RegistryChanges, TheRecordStepStoresTheLinesLast) {
  const char kRecordKey[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  settings.UninstallerName = "uninst.exe";
  uninstallName = "Demo";
  fake::regPutString("HKLM\\Software\\Other", "Dir", "theirs");
  settings.InstallDirValue = "\\HKLM\\Software\\Other\\Dir";
  UninstallData entry;
  entry.ValuePath = "\\HKCU\\Software\\New\\V";
  entry.Data = "x";
  settings.RegistryEntries = {entry};
  writeUninstallRecord();
  std::string lines;
  ASSERT_TRUE(fake::regValue(kRecordKey, "RegistryChanges", nullptr, &lines));
  EXPECT_EQ(lines,
            "key HKCU x536F6674776172655C4E6577\r\n"
            "value HKCU x536F6674776172655C4E6577 x56 -\r\n"
            "value HKLM x536F6674776172655C4F74686572 x446972 1 x746865697273\r\n");
  fake::reset();
  SetUp();
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  settings.UninstallerName = "uninst.exe";
  uninstallName = "Demo";
  writeUninstallRecord();
  EXPECT_TRUE(fake::regKeyExists(kRecordKey));
  EXPECT_FALSE(fake::regValue(kRecordKey, "RegistryChanges", nullptr, nullptr));
}

}  // namespace
