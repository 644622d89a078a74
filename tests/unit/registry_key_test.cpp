// The registry wrapper over the fake registry: option bits, paths, the
// text-or-number writes and the depth-first key deletion.
#include <gtest/gtest.h>

#include "actions/registry_entry.h"
#include "actions/registry_key.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

// Both rights are needed because the tests write values and then read them back through the same
// RegistryKey object.
constexpr std::uint32_t kAccess = plat::kKeyRead | plat::kKeyWrite;

// Reads straight from the fake registry, so a check on a write does not depend on RegistryKey's
// own readers. An absent value comes back as "<missing>", which keeps it apart from a stored empty
// text. Callers that don't care about the kind leave type null.
std::string value(const std::string& key, const std::string& name, std::uint32_t* type = nullptr) {
  std::string data;
  if (!fake::regValue(key, name, type, &data)) return "<missing>";
  return data;
}

// A path needs the leading backslash and a whole root name, in either case: "\\hkcu\\A" gives the
// current-user root and "A". "HKLM\\Software\\X" lacks the backslash and "\\HKLMX\\Software" runs
// on past the name, so both are refused.
TEST(RegistryPath, PrefixesAndFailures) {
  struct Case {
    const char* path;
    bool ok;
    plat::KeyHandle root;
    const char* subKey;
  } cases[] = {
      {"\\HKLM\\Software\\X", true, plat::kHkeyLocalMachine, "Software\\X"},
      {"\\hkcu\\A", true, plat::kHkeyCurrentUser, "A"},
      {"\\HKCR\\.txt", true, plat::kHkeyClassesRoot, ".txt"},
      {"\\HKU\\.DEFAULT", true, plat::kHkeyUsers, ".DEFAULT"},
      {"\\HKCC\\S", true, plat::kHkeyCurrentConfig, "S"},
      {"\\HKDD\\S", true, kHkeyDynData, "S"},
      {"HKLM\\Software\\X", false, 0, ""},
      {"\\HKLMX\\Software", false, 0, ""},
      {"", false, 0, ""},
  };
  for (const Case& c : cases) {
    plat::KeyHandle root = 0;
    std::string sub;
    // Cleared before each call so that the bad-pathname code checked after a refusal must come
    // from this case and not from the one before it.
    plat::setLastError(0);
    EXPECT_EQ(SplitRegistryPath(c.path, &root, &sub), c.ok) << c.path;
    if (c.ok) {
      EXPECT_EQ(root, c.root) << c.path;
      EXPECT_EQ(sub, c.subKey) << c.path;
    } else {
      EXPECT_EQ(plat::getLastError(), plat::kErrorBadPathname) << c.path;
    }
  }
}

// The codes of the uninstall record's RegistryChanges lines: one per root
// beside its prefix, exactly these letters, none for HKEY_DYN_DATA.
TEST(RegistryPath, RootCodes) {
  // 0x1234 is a handle that matches none of the roots. It gets the same empty code as
  // kHkeyDynData, so an empty code means the root cannot be named in a record.
  const struct {
    plat::KeyHandle root;
    const char* code;
  } cases[] = {
      {plat::kHkeyLocalMachine, "HKLM"}, {plat::kHkeyCurrentUser, "HKCU"}, {plat::kHkeyClassesRoot, "HKCR"},
      {plat::kHkeyUsers, "HKU"},         {plat::kHkeyCurrentConfig, "HKCC"}, {kHkeyDynData, ""},
      {0x1234u, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RootCode(c.root), c.code) << c.code;
    plat::KeyHandle root = 0;
    // Checks the way back as well: a code must lead to the root it came from, and the empty code
    // must be refused.
    EXPECT_EQ(RootFromCode(c.code, &root), *c.code != '\0') << c.code;
    if (*c.code) EXPECT_EQ(root, c.root) << c.code;
  }
  plat::KeyHandle root = 0;
  // Codes are matched more strictly than path prefixes. Lower case and HKDD are fine in
  // SplitRegistryPath but refused here, as are added backslashes, a trailing letter and a leading
  // space.
  for (const char* refused : {"hklm", "HKDD", "\\HKLM\\", "HKLMX", " HKLM"})
    EXPECT_FALSE(RootFromCode(refused, &root)) << refused;
}

TEST(RegistryPath, ValuePathSplitsAtLastBackslash) {
  std::string key, name;
  EXPECT_TRUE(SplitValuePath("\\HKLM\\A\\B\\Value", &key, &name));
  EXPECT_EQ(key, "\\HKLM\\A\\B");
  EXPECT_EQ(name, "Value");
  // A trailing backslash leaves the name empty, which addresses the key's default value. The
  // backslash itself belongs to neither part.
  EXPECT_TRUE(SplitValuePath("\\HKLM\\A\\", &key, &name));
  EXPECT_EQ(key, "\\HKLM\\A");
  EXPECT_EQ(name, "");
  // Without a backslash the split fails, yet name still receives the whole text. That lets a
  // caller treat a bare name as a value of a key it already holds, as the "Bare" entry in
  // StoresByPathAndType shows.
  EXPECT_FALSE(SplitValuePath("Bare", &key, &name));
  EXPECT_EQ(name, "Bare");
}

TEST(RegistryPath, EntryNumbers) {
  // Parsing takes an optional sign and then digits up to the first other character, so "12abc"
  // gives 12. Leading blanks are not skipped, so " 5" gives 0. A negative number wraps to 32 bits:
  // "-1" becomes 0xFFFFFFFF. Text without digits gives 0, not an error.
  struct Case {
    const char* text;
    std::uint32_t number;
  } cases[] = {{"42", 42}, {"+7", 7}, {"-1", 0xFFFFFFFFu}, {"", 0}, {"x5", 0}, {" 5", 0}, {"12abc", 12}, {"-", 0}};
  for (const Case& c : cases) EXPECT_EQ(RegistryEntryNumber(c.text), c.number) << c.text;
}

TEST(RegistryKey, OpenCreatesUnlessOpenExistingAndNamesTheKey) {
  RegistryKey key;
  // With kRegOpenExisting a missing key must stay missing: the call fails with file-not-found and
  // leaves nothing behind, which the next two checks confirm.
  EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Software\\Vendor", kRegOpenExisting, kAccess), kRegOpenFailed);
  EXPECT_EQ(plat::getLastError(), plat::kErrorFileNotFound);
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Vendor"));
  EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Software\\Vendor", 0, kAccess), kRegCreated);
  EXPECT_EQ(key.name(), "HKEY_LOCAL_MACHINE\\Software\\Vendor");
  EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Software\\Vendor", 0, kAccess), kRegOpened);
  // openSubKey goes one level down and keeps the parent, so the name grows by "\\Sub" and the
  // following close returns to the parent key instead of closing the object.
  EXPECT_EQ(key.openSubKey("Sub", 0, kAccess), kRegCreated);
  EXPECT_EQ(key.name(), "HKEY_LOCAL_MACHINE\\Software\\Vendor\\Sub");
  key.close();
  EXPECT_EQ(key.name(), "HKEY_LOCAL_MACHINE\\Software\\Vendor");
  key.close();
  // open succeeded twice above, yet two closes are enough: one for Sub and one for Vendor. A
  // second open therefore replaces the current key and does not add a level.
  EXPECT_FALSE(key.isOpen());
}

// Created keys carry no descriptor of the installer's own, with or without
// option 0x800: the same single create call either way.
TEST(RegistryKey, CreatedKeysKeepInheritedSecurity) {
  for (std::uint32_t options : {0u, static_cast<std::uint32_t>(kRegNoSecurity)}) {
    // Wipes the key made in the previous pass; without this the second option would find Vendor
    // present and report kRegOpened.
    fake::reset();
    // The injected error 5 is used up by one call. If open quietly tried again in another way,
    // that second try would succeed and the failure expected below would not appear.
    fake::failOn("regCreateKeyEx", "Vendor", 5, 1);
    RegistryKey key;
    // One failure is not retried in another form: the call fails.
    EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Software\\Vendor", options, kAccess), kRegOpenFailed);
    EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
    EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Software\\Vendor", options, kAccess), kRegCreated);
  }
}

TEST(RegistryKey, ShowErrorsOptionShowsRegistryErrorBox) {
  RegistryKey key;
  EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Missing", kRegOpenExisting, kAccess), kRegOpenFailed);
  EXPECT_TRUE(fake::messageBoxes().empty());
  EXPECT_EQ(key.open(plat::kHkeyLocalMachine, "Missing", kRegOpenExisting | kRegShowErrors, kAccess),
            kRegOpenFailed);
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].caption, "Registry Error");
  // The mask 0xF0 keeps the icon bits of the style, so the check does not depend on which buttons
  // the box has.
  EXPECT_EQ(fake::messageBoxes()[0].style & 0xF0, plat::kMbIconError);
  // Showing the box must not disturb the last error, because callers still read it to learn why
  // the open failed.
  EXPECT_EQ(plat::getLastError(), plat::kErrorFileNotFound);
}

TEST(RegistryKey, TextKindsByOption) {
  RegistryKey key;
  ASSERT_NE(key.open(plat::kHkeyCurrentUser, "Software\\T", 0, kAccess), kRegOpenFailed);
  // The text kinds are stored with their terminating zero, binary data as
  // given.
  const std::string terminated("abc\0", 4);
  // The option picks the stored type, and the type decides about the terminator: "abc" takes four
  // bytes as either text kind and three as binary.
  struct Case {
    std::uint32_t options;
    std::uint32_t type;
    std::string stored;
  } cases[] = {{0, plat::kRegSz, terminated},
               {kRegTextAsBinary, plat::kRegBinary, "abc"},
               {kRegTextAsExpand, plat::kRegExpandSz, terminated}};
  for (const Case& c : cases) {
    // The option bits become part of the name, such as "v0" for no options, so the cases do not
    // overwrite one another's value.
    std::string name = "v" + std::to_string(c.options);
    ASSERT_TRUE(key.writeText(name, "abc", c.options));
    std::uint32_t type = 0;
    EXPECT_EQ(value("HKCU\\Software\\T", name, &type), c.stored);
    EXPECT_EQ(type, c.type);
    std::string back;
    // Reading drops the terminator and accepts binary data as text, so all three kinds come back
    // as the same three characters.
    EXPECT_TRUE(key.readText(name, &back));
    EXPECT_EQ(back, "abc");
  }
}

TEST(RegistryKey, EmptyDeletesOptionForTextNumberAndData) {
  RegistryKey key;
  ASSERT_NE(key.open(plat::kHkeyCurrentUser, "Software\\T", 0, kAccess), kRegOpenFailed);
  fake::regPutString("HKCU\\Software\\T", "a", "x");
  fake::regPutString("HKCU\\Software\\T", "b", "x");
  fake::regPutString("HKCU\\Software\\T", "c", "x");
  EXPECT_TRUE(key.writeText("a", "", kRegEmptyDeletes));
  EXPECT_EQ(value("HKCU\\Software\\T", "a"), "<missing>");
  EXPECT_TRUE(key.writeNumber("b", 0, kRegEmptyDeletes));
  EXPECT_EQ(value("HKCU\\Software\\T", "b"), "<missing>");
  // Only the kind is set here. The case relies on number starting at 0, which counts as empty for
  // numeric data.
  RegistryData zero;
  zero.isNumber = true;
  EXPECT_TRUE(key.writeData("c", zero, kRegEmptyDeletes));
  EXPECT_EQ(value("HKCU\\Software\\T", "c"), "<missing>");
  // Deleting what is not there still counts as done.
  EXPECT_TRUE(key.writeText("never", "", kRegEmptyDeletes));
  // Without the option an empty text is stored.
  EXPECT_TRUE(key.writeText("d", ""));
  EXPECT_EQ(value("HKCU\\Software\\T", "d"), std::string(1, '\0'));  // just the terminator
  RegistryData n;
  n.isNumber = true;
  n.number = 42;
  // A number other than 0 is stored even with kRegEmptyDeletes set, so the option affects empty
  // data alone.
  EXPECT_TRUE(key.writeData("n", n, kRegEmptyDeletes));
  std::uint32_t number = 0;
  EXPECT_TRUE(key.readNumber("n", &number));
  EXPECT_EQ(number, 42u);
  std::string text;
  // readText turns a stored number into decimal digits, so a caller need not know the value's type
  // first.
  EXPECT_TRUE(key.readText("n", &text));
  EXPECT_EQ(text, "42");
}

TEST(RegistryKey, ListsWithAndWithoutQuotes) {
  RegistryKey key;
  ASSERT_NE(key.open(plat::kHkeyCurrentUser, "Software\\T", 0, kAccess), kRegOpenFailed);
  ASSERT_TRUE(key.writeList("plain", {"a", "b c"}));
  ASSERT_TRUE(key.writeList("quoted", {"a", "b c"}, kRegQuoteItems));
  std::uint32_t type = 0;
  // The length is given because the literal contains zeros. Every item ends in a zero and one more
  // closes the list: 2 + 4 + 1 = 7 bytes here, and 4 + 6 + 1 = 11 with the quotes.
  EXPECT_EQ(value("HKCU\\Software\\T", "plain", &type), std::string("a\0b c\0\0", 7));
  EXPECT_EQ(type, plat::kRegMultiSz);
  EXPECT_EQ(value("HKCU\\Software\\T", "quoted"), std::string("\"a\"\0\"b c\"\0\0", 11));
  std::vector<std::string> items;
  EXPECT_TRUE(key.readList("plain", &items));
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b c"}));
}

TEST(RegistryKey, ReadFallbacksAndDeleteValueResults) {
  RegistryKey key;
  ASSERT_NE(key.open(plat::kHkeyCurrentUser, "Software\\T", 0, kAccess), kRegOpenFailed);
  std::string text;
  // A failed read returns false but still fills text with the fallback, so a caller may ignore the
  // result and use the text.
  EXPECT_FALSE(key.readText("missing", &text, "default"));
  EXPECT_EQ(text, "default");
  // A 64-bit number is a type readText does not convert; it reports failure although the value
  // exists.
  fake::regPut("HKCU\\Software\\T", "q", plat::kRegQword, std::string(8, '\1'));
  EXPECT_FALSE(key.readText("q", &text));
  fake::regPutString("HKCU\\Software\\T", "v", "x");
  EXPECT_EQ(key.deleteValue("v"), kRegValueDeleted);
  EXPECT_EQ(key.deleteValue("v"), kRegValueMissing);
  fake::regPutString("HKCU\\Software\\T", "w", "x");
  // The value "w" is present, so the injected error must give kRegValueFailed. Callers can thus
  // tell a refused deletion from a value that was already gone.
  fake::failOn("regDeleteValue", "", 5);
  EXPECT_EQ(key.deleteValue("w"), kRegValueFailed);
}

TEST(RegistryKey, DeleteKeyIsDepthFirst) {
  fake::regPutString("HKCR\\Type\\shell\\open\\command", "", "x.exe");
  fake::regPutString("HKCR\\Type\\shell\\print\\command", "", "x.exe /p");
  fake::regPutString("HKCR\\Type\\DefaultIcon", "", "x.ico");
  fake::regPutString("HKCR\\Type", "", "A type");
  RegistryKey key;
  // An empty subkey opens the root itself, and the names passed to deleteKey below are relative to
  // it.
  ASSERT_NE(key.open(plat::kHkeyClassesRoot, "", kRegOpenExisting, kAccess), kRegOpenFailed);
  // kRegOnlyWhenEmpty refuses a key that has subkeys before anything is removed; the next line
  // checks that the tree below is untouched.
  EXPECT_EQ(key.deleteKey("Type", kRegOnlyWhenEmpty), kRegKeyNotEmpty);
  EXPECT_TRUE(fake::regKeyExists("HKCR\\Type\\shell\\open"));
  EXPECT_EQ(key.deleteKey("Type"), kRegKeyDeleted);
  EXPECT_FALSE(fake::regKeyExists("HKCR\\Type"));
  EXPECT_EQ(key.deleteKey("Type"), kRegKeyMissing);
  fake::regPutString("HKCR\\Empty\\Child", "", "");
  EXPECT_EQ(key.deleteKey("Empty\\Child"), kRegKeyDeleted);
  // Empty came into being only as the parent of Child. With Child deleted it has nothing left, so
  // the same option now lets the deletion through.
  EXPECT_EQ(key.deleteKey("Empty", kRegOnlyWhenEmpty), kRegKeyDeleted);
  // An object that was never opened answers kRegKeyMissing, the same as for an absent key, and
  // does not report a failure.
  RegistryKey closed;
  EXPECT_EQ(closed.deleteKey("Type"), kRegKeyMissing);
}

TEST(RegistryKey, DeleteKeyFailureOfASubkeyFailsTheWhole) {
  fake::regPutString("HKCU\\Software\\Del\\A\\B", "", "x");
  // B is the deepest key, so its deletion comes first. When it fails, A and Del cannot go either,
  // and the result for the whole tree is kRegKeyFailed.
  fake::failOn("regDeleteKey", "B", 5);
  EXPECT_EQ(DeleteRegistryKey(plat::kHkeyCurrentUser, "Software\\Del"), kRegKeyFailed);
  EXPECT_TRUE(fake::regKeyExists("HKCU\\Software\\Del\\A\\B"));
}

TEST(RegistryEntry, StoresByPathAndType) {
  plat::KeyHandle record = 0;
  ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, "Software\\Record", plat::kKeyAllAccess, &record, nullptr),
            0);
  // The type numbers select the stored kind: 1 text, 2 expandable text, 4 number. "42" as type 4
  // is stored as the bytes 2A 00 00 00, low byte first. A path ending in a backslash writes the
  // default value, and a name without a path goes into the record key.
  struct Case {
    const char* path;
    std::uint8_t type;
    const char* data;
    const char* key;
    const char* name;
    std::uint32_t storedType;  // 0: the value is gone
    std::string stored;
  } cases[] = {
      {"\\hklm\\Software\\Vendor\\Key\\", 4, "42", "HKLM\\Software\\Vendor\\Key", "", plat::kRegDword,
       std::string("\x2a\0\0\0", 4)},
      {"\\HKCU\\Software\\Vendor\\Path", 2, "%SystemRoot%\\x", "HKCU\\Software\\Vendor", "Path", plat::kRegExpandSz,
       std::string("%SystemRoot%\\x\0", 15)},
      {"\\HKCU\\Software\\Vendor\\Name", 1, "text", "HKCU\\Software\\Vendor", "Name", plat::kRegSz,
       std::string("text\0", 5)},
      {"Bare", 1, "in record", "HKLM\\Software\\Record", "Bare", plat::kRegSz, std::string("in record\0", 10)},
  };
  for (const Case& c : cases) {
    UninstallData entry{c.path, c.type, c.data};
    ASSERT_TRUE(StoreRegistryEntry(record, entry)) << c.path;
    std::uint32_t type = 0;
    EXPECT_EQ(value(c.key, c.name, &type), c.stored) << c.path;
    EXPECT_EQ(type, c.storedType) << c.path;
  }
  // Empty data, a number 0 and no digits delete the value; deleting counts as success.
  for (const char* data : {"", "0", "abc"}) {
    // Put back in every pass, so the check that follows sees a real deletion and not a value that
    // was already absent.
    fake::regPutString("HKCU\\Software\\Vendor", "N", "x");
    UninstallData entry{"\\HKCU\\Software\\Vendor\\N", 4, data};
    EXPECT_TRUE(StoreRegistryEntry(record, entry)) << data;
    EXPECT_EQ(value("HKCU\\Software\\Vendor", "N"), "<missing>") << data;
  }
  // This path has backslashes but no leading one, so it is neither a full path nor a bare name. It
  // is refused instead of landing in the record key.
  UninstallData noPrefix{"HKLM\\Software\\Vendor\\X", 1, "x"};
  EXPECT_FALSE(StoreRegistryEntry(record, noPrefix));
  EXPECT_EQ(plat::getLastError(), plat::kErrorBadPathname);
  EXPECT_EQ(ReadRegistryEntry("\\HKCU\\Software\\Vendor\\Name"), "text");
  // A missing value reads as empty text; the caller gets no separate sign that it was absent.
  EXPECT_EQ(ReadRegistryEntry("\\HKCU\\Software\\Vendor\\None"), "");
  // The record key was opened through the platform call and not through RegistryKey, so no object
  // closes it at the end of the scope.
  plat::regCloseKey(record);
}

}  // namespace
