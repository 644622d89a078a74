// The lines of the record's RegistryChanges value: their text, what is
// refused, and what recording and undoing do on the fake registry.
#include "uninstall/registry_changes.h"

#include "actions/registry_entry.h"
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

// Another program's value is saved and put back byte for byte: a text's
// terminator, or the lack of one, and zero bytes inside it are part of it.
TEST_F(RegistryChanges, OthersValuesComeBackByteForByte) {
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
  } cases[] = {
      {"terminated", plat::kRegSz, std::string("theirs\0", 7)},
      {"inner zeros", plat::kRegSz, std::string("a\0b\0", 4)},
      {"expand", plat::kRegExpandSz, std::string("%SystemRoot%\\x.ico,1\0", 20)},
      {"bare", plat::kRegExpandSz, "%x%"},
      {"empty", plat::kRegSz, ""},
      {"bytes", plat::kRegBinary, std::string("\0\x01\0", 3)},
  };
  plat::KeyHandle record = 0;
  ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, "Software\\Record", plat::kKeyAllAccess, &record, nullptr),
            0);
  for (const auto& c : cases) {
    fake::regPut("HKLM\\Software\\Other", c.name, c.type, c.data);
    UninstallData entry{std::string("\\HKLM\\Software\\Other\\") + c.name, 1, "ours"};
    ASSERT_TRUE(StoreRegistryEntry(record, entry)) << c.name;
  }
  plat::regCloseKey(record);
  std::vector<std::string> lines = registryChangeList(registryChangeLines);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    RegistryChange read;
    ASSERT_TRUE(parseRegistryChange(lines[i], &read)) << lines[i];
    EXPECT_EQ(read.before, (RegistryValue{true, cases[i].type, cases[i].data})) << cases[i].name;
  }
  EXPECT_TRUE(undoRegistryChanges(lines).empty());
  for (const auto& c : cases) {
    std::uint32_t type = 0;
    std::string data;
    ASSERT_TRUE(fake::regValue("HKLM\\Software\\Other", c.name, &type, &data)) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
}

// A key that is there but may not be opened (access denied) is another's:
// only the one below it that the installation made is recorded, and the
// undo leaves the other's key even when it is empty.
TEST_F(RegistryChanges, KeyTheProbeMayNotOpenIsNotRecordedAsCreated) {
  plat::KeyHandle locked = 0;
  ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, "Software\\Locked", plat::kKeyAllAccess, &locked, nullptr),
            0);
  plat::regCloseKey(locked);
  fake::failOnExactly("regOpenKeyEx", "HKLM\\Software\\Locked", plat::kErrorAccessDenied);
  RegistryKey key;
  ASSERT_NE(openRecordingCreatedKeys(key, plat::kHkeyLocalMachine, "Software\\Locked\\New", plat::kKeyAllAccess),
            kRegOpenFailed);
  key.closeAll();
  fake::clearFailures();
  EXPECT_EQ(registryChangeLines, "key HKLM x536F6674776172655C4C6F636B65645C4E6577\r\n");
  EXPECT_TRUE(undoRegistryChanges(registryChangeList(registryChangeLines)).empty());
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Locked\\New"));
  EXPECT_TRUE(fake::regKeyExists("HKLM\\Software\\Locked"));
}

// What cannot be undone now comes back, in the list's order, for a later
// run: a value that could not be written or deleted, and the created key
// that still holds one of them. The rest is done and not listed again.
TEST_F(RegistryChanges, WhatCouldNotBeUndoneIsReturned) {
  fake::regPutString("HKLM\\Software\\Other", "Path", "ours");
  fake::regPutString("HKLM\\Software\\Other", "Done", "ours");
  fake::regPutString("HKLM\\Software\\New\\Deeper", "V", "ours");
  plat::KeyHandle empty = 0;
  ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, "Software\\Empty", plat::kKeyAllAccess, &empty, nullptr), 0);
  plat::regCloseKey(empty);
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\Empty");
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\New");
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\New\\Deeper");
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\New\\Deeper", "V", RegistryValue());
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other", "Path", RegistryValue{true, plat::kRegSz, "theirs"});
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other", "Done", RegistryValue{true, plat::kRegSz, "old"});
  const std::vector<std::string> lines = registryChangeList(registryChangeLines);
  ASSERT_EQ(lines.size(), 6u);
  fake::failOn("regDeleteValue", "Software\\New\\Deeper\\V", plat::kErrorAccessDenied);
  fake::failOn("regSetValueEx", "Software\\Other\\Path", plat::kErrorAccessDenied);
  const std::vector<std::string> left = undoRegistryChanges(lines);
  EXPECT_EQ(left, (std::vector<std::string>{lines[1], lines[2], lines[3], lines[4]}));
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Empty"));
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Other", "Done", nullptr, &data));
  EXPECT_EQ(data, "old");
  fake::clearFailures();
  EXPECT_TRUE(undoRegistryChanges(left).empty());
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\New"));
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Other", "Path", nullptr, &data));
  EXPECT_EQ(data, "theirs");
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
            "value HKLM x536F6674776172655C4F74686572 x446972 1 x746865697273\r\n" + std::string(1, '\0'));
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
