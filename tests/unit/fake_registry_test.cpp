// The fake registry behaves like the Windows one where the installer relies on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/registry.h"

using namespace plat;

namespace {

KeyHandle create(KeyHandle root, const std::string& path, std::uint32_t* disposition = nullptr) {
  KeyHandle k = 0;
  EXPECT_EQ(regCreateKeyEx(root, path, kKeyAllAccess, &k, disposition), 0) << path;
  return k;
}

TEST(FakeRegistry, KeysAreCaseInsensitiveAndCreatedWithParents) {
  std::uint32_t disposition = 0;
  KeyHandle k = create(kHkeyLocalMachine, "Software\\Vorlune\\Product", &disposition);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  regCloseKey(k);
  k = create(kHkeyLocalMachine, "SOFTWARE\\vorlune\\PRODUCT", &disposition);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  regCloseKey(k);
  KeyHandle opened = 0;
  EXPECT_EQ(regOpenKeyEx(kHkeyLocalMachine, "software\\VORLUNE", kKeyRead, &opened), 0);
  std::string name;
  EXPECT_EQ(regEnumKey(opened, 0, &name), 0);
  EXPECT_EQ(name, "Product");  // the case it was created with
  EXPECT_EQ(regEnumKey(opened, 1, &name), kErrorNoMoreItems);
  regCloseKey(opened);
  EXPECT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\Missing", kKeyRead, &opened), kErrorFileNotFound);
}

TEST(FakeRegistry, ValuesKeepTypeBytesAndCreationOrder) {
  KeyHandle k = create(kHkeyCurrentUser, "Software\\T");
  ASSERT_EQ(regSetValueEx(k, "Zeta", kRegSz, "text"), 0);  // no terminating zero, as written
  ASSERT_EQ(regSetValueEx(k, "alpha", kRegDword, std::string("\x01\x00\x00\x00", 4)), 0);
  ASSERT_EQ(regSetValueEx(k, "", kRegBinary, std::string("\x00\xff", 2)), 0);
  ASSERT_EQ(regSetValueEx(k, "ZETA", kRegExpandSz, "%TEMP%"), 0);  // replaces, keeps its place
  std::vector<std::string> names;
  std::string name;
  for (std::uint32_t i = 0; regEnumValue(k, i, &name) == 0; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "alpha", ""}));
  std::uint32_t type = 0;
  std::string data;
  ASSERT_EQ(regQueryValueEx(k, "zeta", &type, &data), 0);
  EXPECT_EQ(type, kRegExpandSz);
  EXPECT_EQ(data, "%TEMP%");
  ASSERT_EQ(regQueryValueEx(k, "", &type, &data), 0);
  EXPECT_EQ(data, std::string("\x00\xff", 2));
  EXPECT_EQ(regQueryValueEx(k, "nothing", &type, &data), kErrorFileNotFound);
  EXPECT_EQ(regDeleteValue(k, "ALPHA"), 0);
  EXPECT_EQ(regDeleteValue(k, "alpha"), kErrorFileNotFound);
  regCloseKey(k);
  EXPECT_EQ(fake::regDump("HKCU\\Software\\T"), "HKCU\\Software\\T\n  Zeta = expand: %TEMP%\n  @ = hex(3): 00 ff\n");
}

TEST(FakeRegistry, DeletingKeys) {
  create(kHkeyLocalMachine, "Software\\D\\Child");
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), kErrorAccessDenied);  // has a sub-key
  KeyHandle child = 0;
  ASSERT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\D\\Child", kKeyRead, &child), 0);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D\\Child"), 0);
  std::string name;
  EXPECT_EQ(regEnumKey(child, 0, &name), 1018);  // ERROR_KEY_DELETED on the stale handle
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), 0);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), kErrorFileNotFound);
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\D"));
}

TEST(FakeRegistry, HandlesCarryTheirAccessRights) {
  create(kHkeyLocalMachine, "Software\\R");
  KeyHandle k = 0;
  ASSERT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\R", kKeyQueryValue, &k), 0);
  EXPECT_EQ(regSetValueEx(k, "v", kRegSz, "x"), kErrorAccessDenied);
  KeyHandle sub = 0;
  EXPECT_EQ(regCreateKeyEx(k, "Sub", kKeyAllAccess, &sub, nullptr), kErrorAccessDenied);
  std::string name;
  EXPECT_EQ(regEnumKey(k, 0, &name), kErrorAccessDenied);
  regCloseKey(k);
  EXPECT_EQ(regCloseKey(k), kErrorInvalidHandle);
}

TEST(FakeRegistry, ClassesRootIsTheMachineClasses) {
  KeyHandle k = create(kHkeyClassesRoot, ".vor");
  ASSERT_EQ(regSetValueEx(k, "", kRegSz, "Vorlune.Doc"), 0);
  regCloseKey(k);
  std::string data;
  EXPECT_TRUE(fake::regValue("HKLM\\SOFTWARE\\Classes\\.vor", "", nullptr, &data));
  EXPECT_EQ(data, "Vorlune.Doc");
  EXPECT_TRUE(fake::regValue("HKCR\\.VOR", "", nullptr, &data));
}

TEST(FakeRegistry, ViewBitsAreRecorded) {
  KeyHandle k = 0;
  ASSERT_EQ(regCreateKeyEx(kHkeyLocalMachine, "Software\\V", kKeyAllAccess | kKeyWow64_64Key, &k, nullptr), 0);
  regCloseKey(k);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\V", kKeyWow64_64Key), 0);
  EXPECT_EQ(fake::registryViewCalls(),
            (std::vector<std::string>{"regCreateKeyEx HKLM\\Software\\V 0x100", "regDeleteKey HKLM\\Software\\V 0x100"}));
}

TEST(FakeRegistry, StandardMachineHasShellFolders) {
  std::string desktop;
  EXPECT_TRUE(fake::regValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "Desktop", nullptr, &desktop));
  EXPECT_TRUE(fake::isFolder(desktop));
  std::string pf;
  EXPECT_TRUE(fake::regValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", nullptr, &pf));
  EXPECT_EQ(pf, "C:\\Program Files");
}

}  // namespace
