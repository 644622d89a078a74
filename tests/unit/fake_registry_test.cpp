// The fake registry behaves like the Windows one where the installer relies on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/registry.h"

using namespace plat;

namespace {

// Creates, reads, lists and deletes keys through the plat registry functions and checks the codes
// they return, where 0 is success; the last error plays no part. The create helper opens a key
// with every right and passes the handle to the caller, who closes it with regCloseKey. What was
// stored is then read back through plat, or directly with fake::regValue and fake::regDump, which
// name the hives HKLM, HKCU and HKCR.
KeyHandle create(KeyHandle root, const std::string& path, std::uint32_t* disposition = nullptr) {
  KeyHandle k = 0;
  EXPECT_EQ(regCreateKeyEx(root, path, kKeyAllAccess, &k, disposition), 0) << path;
  return k;
}

TEST(FakeRegistry, KeysAreCaseInsensitiveAndCreatedWithParents) {
  std::uint32_t disposition = 0;
  // One call makes every missing level of the path; disposition speaks of the last key.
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
  // Product is the only sub-key, so index 1 is past the end. Loops that list keys stop on this
  // code.
  EXPECT_EQ(regEnumKey(opened, 1, &name), kErrorNoMoreItems);
  regCloseKey(opened);
  EXPECT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\Missing", kKeyRead, &opened), kErrorFileNotFound);
}

TEST(FakeRegistry, ValuesKeepTypeBytesAndCreationOrder) {
  KeyHandle k = create(kHkeyCurrentUser, "Software\\T");
  ASSERT_EQ(regSetValueEx(k, "Zeta", kRegSz, "text"), 0);  // no terminating zero, as written
  // The length is given because the bytes contain zeros, at which a plain literal would end.
  ASSERT_EQ(regSetValueEx(k, "alpha", kRegDword, std::string("\x01\x00\x00\x00", 4)), 0);
  // The empty name is the key's default value, which the dump below shows as "@".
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
  // The query hands the text back without its terminating zero, although the stored bytes have
  // one, as the dump below shows.
  EXPECT_EQ(data, "%TEMP%");
  ASSERT_EQ(regQueryValueEx(k, "", &type, &data), 0);
  EXPECT_EQ(data, std::string("\x00\xff", 2));
  EXPECT_EQ(regQueryValueEx(k, "nothing", &type, &data), kErrorFileNotFound);
  EXPECT_EQ(regDeleteValue(k, "ALPHA"), 0);
  EXPECT_EQ(regDeleteValue(k, "alpha"), kErrorFileNotFound);
  regCloseKey(k);
  // Texts are stored with the terminator the write added.
  EXPECT_EQ(fake::regDump("HKCU\\Software\\T"),
            std::string("HKCU\\Software\\T\n  Zeta = expand: %TEMP%") + '\0' + "\n  @ = hex(3): 00 ff\n");
}

TEST(FakeRegistry, DeletingKeys) {
  create(kHkeyLocalMachine, "Software\\D\\Child");
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), kErrorAccessDenied);  // has a sub-key
  KeyHandle child = 0;
  // A handle held open does not prevent the delete. It goes stale instead, and calls through it
  // return 1018.
  ASSERT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\D\\Child", kKeyRead, &child), 0);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D\\Child"), 0);
  std::string name;
  EXPECT_EQ(regEnumKey(child, 0, &name), 1018);  // ERROR_KEY_DELETED on the stale handle
  // The parent can go now that its only sub-key has been deleted.
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), 0);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\D"), kErrorFileNotFound);
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\D"));
}

TEST(FakeRegistry, HandlesCarryTheirAccessRights) {
  create(kHkeyLocalMachine, "Software\\R");
  KeyHandle k = 0;
  // The right to query values covers neither setting them, nor creating sub-keys, nor listing
  // sub-keys, so the three calls below are refused.
  ASSERT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\R", kKeyQueryValue, &k), 0);
  EXPECT_EQ(regSetValueEx(k, "v", kRegSz, "x"), kErrorAccessDenied);
  KeyHandle sub = 0;
  EXPECT_EQ(regCreateKeyEx(k, "Sub", kKeyAllAccess, &sub, nullptr), kErrorAccessDenied);
  std::string name;
  EXPECT_EQ(regEnumKey(k, 0, &name), kErrorAccessDenied);
  regCloseKey(k);
  // The handle is no longer valid after the first close.
  EXPECT_EQ(regCloseKey(k), kErrorInvalidHandle);
}

TEST(FakeRegistry, ClassesRootIsTheMachineClasses) {
  // HKCR leads to HKLM\SOFTWARE\Classes, so a key made under one name is found under both.
  KeyHandle k = create(kHkeyClassesRoot, ".vor");
  ASSERT_EQ(regSetValueEx(k, "", kRegSz, "Vorlune.Doc"), 0);
  regCloseKey(k);
  std::string data;
  EXPECT_TRUE(fake::regValue("HKLM\\SOFTWARE\\Classes\\.vor", "", nullptr, &data));
  // 11 letters and the zero added by the write make 12 bytes; the explicit length keeps that zero
  // in the comparison.
  EXPECT_EQ(data, std::string("Vorlune.Doc\0", 12));
  EXPECT_TRUE(fake::regValue("HKCR\\.VOR", "", nullptr, &data));
}

// A program without elevation: HKLM can be read, not changed; HKCU can.
TEST(FakeRegistry, AHiveCanRefuseWrites) {
  // The key and its value have to exist before HKLM refuses writes, since they could not be made
  // afterwards.
  KeyHandle k = create(kHkeyLocalMachine, "Software\\Locked");
  ASSERT_EQ(regSetValueEx(k, "v", kRegSz, "old"), 0);
  fake::denyRegistryWrites("HKLM");
  // A handle opened before keeps its rights on paper, but writes through it fail.
  EXPECT_EQ(regSetValueEx(k, "v", kRegSz, "new"), kErrorAccessDenied);
  EXPECT_EQ(regDeleteValue(k, "v"), kErrorAccessDenied);
  regCloseKey(k);

  // One attempt under the refusing HKLM, made with regCreateKeyEx when create is set and with
  // regOpenKeyEx otherwise. The access asked for decides, not the call: create-opening an existing
  // key to read works. A missing key gives "not found" when opened, even for writing, but "access
  // denied" when it would have to be created.
  struct Case {
    const char* what;
    std::int32_t result;
    std::uint32_t access;
    bool create;
    const char* path;
  } cases[] = {
      {"open for reading", 0, kKeyRead, false, "Software\\Locked"},
      {"open to query", 0, kKeyQueryValue, false, "Software\\Locked"},
      {"open for reading and writing", kErrorAccessDenied, kKeyRead | kKeyWrite, false, "Software\\Locked"},
      {"open with every right", kErrorAccessDenied, kKeyAllAccess, false, "Software\\Locked"},
      {"open a missing key", kErrorFileNotFound, kKeyRead | kKeyWrite, false, "Software\\Missing"},
      {"create-open an existing key to read", 0, kKeyRead, true, "Software\\Locked"},
      {"create-open an existing key to write", kErrorAccessDenied, kKeyWrite, true, "Software\\Locked"},
      {"create a new key", kErrorAccessDenied, kKeyRead, true, "Software\\New"},
  };
  for (const Case& c : cases) {
    KeyHandle h = 0;
    const std::int32_t result = c.create ? regCreateKeyEx(kHkeyLocalMachine, c.path, c.access, &h, nullptr)
                                         : regOpenKeyEx(kHkeyLocalMachine, c.path, c.access, &h);
    EXPECT_EQ(result, c.result) << c.what;
    if (result == 0) regCloseKey(h);
  }
  // A refused create must not leave the key behind.
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\New"));
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\Locked"), kErrorAccessDenied);
  EXPECT_EQ(regSetValueEx(kHkeyLocalMachine, "v", kRegSz, "x"), kErrorAccessDenied);  // the hive's own handle
  // HKCR is part of HKLM here, so the refusal reaches it too.
  KeyHandle classes = 0;
  EXPECT_EQ(regCreateKeyEx(kHkeyClassesRoot, ".locked", kKeyAllAccess, &classes, nullptr), kErrorAccessDenied);

  KeyHandle r = 0;
  ASSERT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software\\Locked", kKeyRead, &r), 0);
  std::string data;
  ASSERT_EQ(regQueryValueEx(r, "v", nullptr, &data), 0);
  // The old text shows that neither the refused write nor the refused delete changed the value.
  EXPECT_EQ(data, "old");
  regCloseKey(r);

  KeyHandle user = create(kHkeyCurrentUser, "Software\\Mine");  // the user's own hive stays writable
  EXPECT_EQ(regSetValueEx(user, "v", kRegSz, "x"), 0);
  regCloseKey(user);

  // Passing false lifts the refusal, and the key that was refused above can now be created.
  fake::denyRegistryWrites("HKLM", false);
  regCloseKey(create(kHkeyLocalMachine, "Software\\New"));
  EXPECT_TRUE(fake::regKeyExists("HKLM\\Software\\New"));
}

TEST(FakeRegistry, ViewBitsAreRecorded) {
  KeyHandle k = 0;
  ASSERT_EQ(regCreateKeyEx(kHkeyLocalMachine, "Software\\V", kKeyAllAccess | kKeyWow64_64Key, &k, nullptr), 0);
  regCloseKey(k);
  EXPECT_EQ(regDeleteKey(kHkeyLocalMachine, "Software\\V", kKeyWow64_64Key), 0);
  // 0x100 is the flag for the 64-bit view. The record keeps that bit alone and leaves out the
  // other rights asked for.
  EXPECT_EQ(fake::registryViewCalls(),
            (std::vector<std::string>{"regCreateKeyEx HKLM\\Software\\V 0x100", "regDeleteKey HKLM\\Software\\V 0x100"}));
}

TEST(FakeRegistry, StandardMachineHasShellFolders) {
  std::string desktop;
  EXPECT_TRUE(fake::regValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "Desktop", nullptr, &desktop));
  // The value is used as a path, so the folder it names has to exist on the fake disk.
  EXPECT_TRUE(fake::isFolder(desktop));
  std::string pf;
  EXPECT_TRUE(fake::regValue("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", nullptr, &pf));
  // The machine's own entries carry no terminating zero, unlike texts written through
  // regSetValueEx, so a plain comparison works.
  EXPECT_EQ(pf, "C:\\Program Files");
}

}  // namespace
