// The file actions on real Windows (under Wine, a fresh 32-bit prefix per
// test): folder values, version resources of real libraries, a target held
// open by another process, COM and type-library registration, SharedDLLs.
#include <gtest/gtest.h>

#include "actions/folder_variables.h"
#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/registration.h"
#include "actions/shared_files.h"
#include "actions/type_libraries.h"
#include "actions/versions.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/file_finder.h"
#include "sg_core/file_tests.h"
#include "sg_core/temp_files.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/whole_file.h"

namespace {

// Runs the install actions against the real registry, file system and version resources, and
// checks what they leave there as well as what they return. The actions take their input from
// globals such as settings, comServers and sharedList and report into logText and errorText, so a
// test fills in those globals or a FileRecord, calls the action, then reads back. The fixture
// resets the globals before each test but removes no registry values itself. Within a test the
// order of calls matters, since later steps build on the files, counts and pending entries left by
// earlier ones.
const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Takes the text by value because ExpandFolderVariables rewrites its argument in place; the tests
// can then pass plain literals.
std::string expand(std::string text) {
  ExpandFolderVariables(text);
  return text;
}

std::string fixture(const std::string& name) { return JoinPath(JoinPath(ExecutableFolder(), "fixtures"), name); }

// Any failure to open the key for reading counts as absent, not just a missing key.
bool keyExists(plat::KeyHandle hive, const std::string& path) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(hive, path, plat::kKeyRead, &key) != 0) return false;
  plat::regCloseKey(key);
  return true;
}

// The two marker texts make a failed comparison say whether the key or only the value was absent.
// The value's type is not compared.
std::string readText(plat::KeyHandle hive, const std::string& path, const std::string& name) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(hive, path, plat::kKeyRead, &key) != 0) return "<no key>";
  std::uint32_t type = 0;
  std::string data;
  const bool ok = plat::regQueryValueEx(key, name, &type, &data) == 0;
  plat::regCloseKey(key);
  return ok ? data : "<no value>";
}

// The list alternates source and destination, so an even index is a source and the next one its
// destination. An empty destination means deletion, which is why callers rely on empty strings
// keeping their place.
std::vector<std::string> pendingEntries() {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSessionManager, plat::kKeyRead, &key) != 0) return {};
  std::uint32_t type = 0;
  std::string data;
  plat::regQueryValueEx(key, "PendingFileRenameOperations", &type, &data);
  plat::regCloseKey(key);
  return SplitMultiString(data);
}

// Negative results tell the failures apart: -2 no SharedDLLs key, -1 no value for this path, -3 a
// value that is not a four-byte DWORD. Otherwise the low two bytes are joined, lowest first: 02 00
// 00 00 gives 2.
long sharedCount(const std::string& path) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSharedDlls, plat::kKeyRead, &key) != 0) return -2;
  std::uint32_t type = 0;
  std::string data;
  const bool ok = plat::regQueryValueEx(key, path, &type, &data) == 0;
  plat::regCloseKey(key);
  if (!ok) return -1;
  if (type != plat::kRegDword || data.size() != 4) return -3;
  return static_cast<unsigned char>(data[0]) | (static_cast<unsigned char>(data[1]) << 8);
}

class FileActionsWin : public testing::Test {
 protected:
  // These globals outlive a test in the same process. A path left in writtenFiles would make
  // ForgetPendingOperations act for a file of an earlier test, and old logText could satisfy a
  // search that should fail.
  void SetUp() override {
    settings = Settings();
    logText.clear();
    errorText.clear();
    writtenFiles.clear();
    sharedList.clear();
    comServers.clear();
    typeLibraries.clear();
    sharedFilesText.clear();
    reinstall = false;
    // The space in the folder name means paths below it need quotes on a command line, as in the
    // call that starts hold_file.exe.
    folder = JoinPath(TemporaryFolderPath(), "file actions");
    CreateFolderTree(folder);
  }
  static std::string TemporaryFolderPath() { return TempDir(); }
  std::string folder;
};

TEST_F(FileActionsWin, RealFolderValues) {
  const std::string windows = plat::getWindowsDirectory();
  EXPECT_TRUE(EqualsIgnoringCase(expand("%WinDir%"), windows));
  EXPECT_TRUE(EqualsIgnoringCase(expand("%SystemDir%"), JoinPath(windows, "system32"))) << expand("%SystemDir%");
  EXPECT_TRUE(EqualsIgnoringCase(expand("%ProgramsDir%"), "C:\\Program Files")) << expand("%ProgramsDir%");
  EXPECT_TRUE(EqualsIgnoringCase(expand("%CommonDir%"), "C:\\Program Files\\Common Files"));
  EXPECT_TRUE(EqualsIgnoringCase(expand("%FontDir%"), JoinPath(windows, "Fonts")));
  // Drive letter and colon only, such as "C:", with no backslash after it.
  EXPECT_EQ(expand("%BootDrive%").size(), 2u);
  const std::string temp = expand("%Temp%");
  EXPECT_NE(temp.back(), '\\');
  EXPECT_TRUE(DirectoryExists(temp));
  // These folders depend on the user's profile and the system's set-up, so only their form is
  // checked, not an exact path.
  for (const char* name : {"%DesktopDir%", "%AppDataDir%", "%StartMenuDir%", "%SMProgramsDir%", "%StartupDir%",
                           "%DocumentDir%", "%AppDataAllDir%", "%StartMenuAllDir%"}) {
    const std::string value = expand(name);
    EXPECT_TRUE(IsAbsolutePath(value)) << name << " = " << value;
  }
  EXPECT_TRUE(EqualsIgnoringCase(expand("%SystemRoot%"), windows));
  // Expands to the name of the running program, here the test program itself, so renaming that
  // program breaks this line.
  EXPECT_EQ(expand("%InstallerFilename%"), "win_tests.exe");
  // Compared with case, unlike the folders above: the lower-case drive letter is part of the
  // expected text.
  EXPECT_EQ(expand("%Inetpub%"), "c:\\Inetpub");
}

// Each part of an installed version is padded with zeros to ten characters, a suffix letter
// included: 2B becomes 000000002B. Padding makes text order agree with number order, since
// unpadded "10" would sort before "2".
TEST_F(FileActionsWin, VersionResourcesOfRealLibraries) {
  EXPECT_EQ(InstalledFileVersion(fixture("ver_plain.dll")), "0000000001.0000000002.0000000003.0000000004");
  EXPECT_EQ(InstalledFileVersion(fixture("ver_gap.dll")), "0000000001.0000000000.0000000002");
  EXPECT_EQ(InstalledFileVersion(fixture("ver_suffix.dll")), "0000000001.000000002B");
  // A file that yields no version gives an empty string, not a version of zeros.
  EXPECT_EQ(InstalledFileVersion(fixture("empty")), "");
  EXPECT_EQ(InstalledFileVersion(JoinPath(ExecutableFolder(), "win_tests.exe")), "");
  // The new version is the first argument and the installed one the second, so a negative result
  // means the new file is older. The first is unpadded and the second padded, and the comparison
  // has to cope with both.
  EXPECT_LT(CompareVersions("2.0", InstalledFileVersion(fixture("ver_ten.dll"))), 0);
  EXPECT_GT(CompareVersions("10.0", InstalledFileVersion(fixture("ver_two.dll"))), 0);
  EXPECT_GT(CompareVersions("1.2c", InstalledFileVersion(fixture("ver_suffix.dll"))), 0);
  EXPECT_EQ(CompareVersions("1.2B", InstalledFileVersion(fixture("ver_suffix.dll"))), 0);
  // The installed text is upper-cased, the new one is not: the suffix letter
  // compares in one case, so the same version is not newer than itself.
  EXPECT_EQ(CompareVersions("1.2b", InstalledFileVersion(fixture("ver_suffix.dll"))), 0);
}

TEST_F(FileActionsWin, SystemFileIsReplacedOnlyByANewerVersion) {
  const std::string target = JoinPath(folder, "lib.dll");
  ASSERT_TRUE(plat::copyFile(fixture("ver_two.dll"), target, false));
  std::string bytes;
  ASSERT_EQ(ReadWholeFile(fixture("ver_ten.dll"), bytes), kFileOk);
  FileRecord record;
  record.FileName = "lib.dll";
  record.DestinationKind = 6;
  record.FileTime = {2001, 1, 1, 0, 0, 0};
  // The record holds only a pointer into `bytes`, so that string must stay alive and unchanged
  // through both InstallFile calls.
  record.bytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
  record.size = static_cast<std::int32_t>(bytes.size());
  FileTarget where;
  where.path = target;
  // The bytes are those of ver_ten.dll, whose own resource is above 2.0. Being refused with "1.5"
  // therefore shows that the record's version text decides, not the resource inside the new file.
  record.FileText = "1.5";  // below the installed 2.0
  EXPECT_FALSE(InstallFile(record, where));
  EXPECT_NE(logText.find("version is not newer"), std::string::npos) << logText;
  logText.clear();
  record.FileText = "10.0";
  record.FileTime = {2035, 1, 1, 0, 0, 0};
  EXPECT_TRUE(InstallFile(record, where));
  // Comparing with the fixture's version proves that the bytes on disk were swapped, not merely
  // that the call returned true.
  EXPECT_EQ(InstalledFileVersion(target), InstalledFileVersion(fixture("ver_ten.dll")));
}

// The files of a folder, names only, for finding left-over copies.
std::vector<std::string> folderFiles(const std::string& folder) {
  std::vector<std::string> names;
  plat::FindData found;
  // The "*" pattern also finds "." and ".."; both are directories, so the attribute test below
  // drops them.
  const plat::Handle search = plat::findFirstFile(JoinPath(folder, "*"), &found);
  if (search == plat::kInvalidHandle) return names;
  // findFirstFile has already filled in the first entry, so it must be handled before findNextFile
  // overwrites it.
  do {
    if (!(found.attributes & plat::kAttrDirectory)) names.push_back(found.name);
  } while (plat::findNextFile(search, &found));
  plat::findClose(search);
  return names;
}

// A reinstallation over the earlier files: the new file takes the place of
// a plain, a hidden, a system and (with attribute clearing) a read-only
// earlier file, gets the record's time and attributes, and leaves no copy
// behind; a read-only file without attribute clearing stays as it was.
TEST_F(FileActionsWin, ReinstallReplacesEarlierFilesOfEveryAttribute) {
  struct Case {
    const char* name;
    std::uint32_t oldAttributes;
    // Sets the product flag that lets the install clear attributes; the two read-only cases differ
    // only in this.
    bool clearOnRetry;
    // Expected result of InstallFile, and also which content and attributes the file must have
    // afterwards.
    bool written;
  };
  const Case cases[] = {
      {"plain.dll", 0, false, true},
      {"hidden.dll", plat::kAttrHidden, false, true},
      {"system.dll", plat::kAttrSystem | plat::kAttrHidden, false, true},
      {"readonly.dll", plat::kAttrReadOnly, true, true},
      {"kept.dll", plat::kAttrReadOnly, false, false},
  };
  const std::string data = "the new version";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings and an empty errorText for each case, so that neither a flag nor a message
    // from the previous one can decide this one.
    settings = Settings();
    settings.ProductFlags.setWord1(kWord1ClearAttributesOnRetry, c.clearOnRetry);
    errorText.clear();
    const std::string target = JoinPath(folder, c.name);
    ASSERT_EQ(WriteWholeFile(target, std::string("the earlier version")), kFileOk);
    if (c.oldAttributes) ASSERT_TRUE(plat::setFileAttributes(target, c.oldAttributes));
    FileRecord record;
    record.FileName = c.name;
    record.DestinationKind = 0;
    // A time at noon makes a shift between local time and UTC show up as a wrong hour in the check
    // below.
    record.FileTime = {2030, 1, 1, 12, 0, 0};
    record.FileAttributes = plat::kAttrArchive;
    record.bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    record.size = static_cast<std::int32_t>(data.size());
    FileTarget where;
    where.path = target;
    EXPECT_EQ(InstallFile(record, where), c.written) << errorText;
    std::string now;
    ASSERT_EQ(ReadWholeFile(target, now), kFileOk);
    EXPECT_EQ(now, c.written ? data : "the earlier version");
    const std::uint32_t attributes = plat::getFileAttributes(target);
    if (c.written) {
      // The mask 0x7 covers read-only (1), hidden (2) and system (4). The system case starts with
      // 6 and must end with 0; the archive bit lies outside the mask.
      EXPECT_EQ(attributes & 0x7u, 0u) << attributes;
      FileFinder finder;
      FoundFile found;
      ASSERT_TRUE(finder.FindFirst(target, found));
      EXPECT_EQ(found.lastWriteTime.year, 2030);
      EXPECT_EQ(found.lastWriteTime.hour, 12);
    } else {
      // The refused file keeps its old bits, here read-only, so the masked value stays 1, and the
      // error text must name the file.
      EXPECT_EQ(attributes & 0x7u, c.oldAttributes);
      EXPECT_NE(errorText.find(target), std::string::npos) << errorText;
    }
    // A read-only file could not be deleted or overwritten later, so each case ends with normal
    // attributes.
    plat::setFileAttributes(target, plat::kAttrNormal);
  }
  // Runs after all the cases, so a temporary copy left by any of them is found, the refused one
  // included.
  for (const std::string& name : folderFiles(folder))
    EXPECT_NE(name.substr(0, 3), "SGT") << "left behind: " << name;
}

// Queues three operations: the replacement of a locked file, an old deletion of a file this run
// then writes, and an old deletion of an untouched file. Only the second may be dropped, since
// otherwise the restart would delete a freshly installed file.
TEST_F(FileActionsWin, LockedTargetIsParkedAndOnlyThisRunsEntriesAreForgotten) {
  const std::string target = JoinPath(folder, "busy.dll");
  const std::string marker = JoinPath(folder, "ready");
  ASSERT_EQ(WriteWholeFile(target, std::string("old")), kFileOk);
  const std::string holder = JoinPath(JoinPath(ExecutableFolder(), "tools"), "hold_file.exe");
  plat::ProcessInfo process;
  ASSERT_TRUE(plat::createProcess(holder, "\"" + holder + "\" \"" + target + "\" \"" + marker + "\"", "", -1, 0,
                                  &process));
  // Waits up to 30 seconds (300 times 100 ms) for the helper's marker. Without it InstallFile
  // could run before the target is held open and simply succeed.
  for (int i = 0; i < 300 && !FileExists(marker); ++i) plat::sleep(100);
  ASSERT_TRUE(FileExists(marker));

  // An entry of an earlier run for a file this run writes, and one for a
  // file it does not touch.
  const std::string written = JoinPath(folder, "written.txt");
  ASSERT_EQ(WriteWholeFile(written, std::string("earlier")), kFileOk);
  // An empty destination with the delay flag queues a deletion; the file itself stays in place
  // until the restart.
  ASSERT_TRUE(plat::moveFileEx(written, "", plat::kMoveFileDelayUntilReboot));
  const std::string other = JoinPath(folder, "other.txt");
  ASSERT_EQ(WriteWholeFile(other, std::string("x")), kFileOk);
  ASSERT_TRUE(plat::moveFileEx(other, "", plat::kMoveFileDelayUntilReboot));

  const std::string data = "new";
  FileRecord record;
  record.FileName = "busy.dll";
  record.DestinationKind = 6;
  record.FileTime = {2030, 1, 1, 0, 0, 0};
  record.bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  record.size = static_cast<std::int32_t>(data.size());
  FileTarget where;
  where.path = target;
  // The result is false even though the replacement was queued, because the target is still the
  // old file; the restart flag and the log carry the rest of the outcome.
  EXPECT_FALSE(InstallFile(record, where));
  EXPECT_TRUE(settings.ProductFlags.word1Has(kWord1RestartRequired));
  EXPECT_NE(logText.find("was successfully registered for replacement"), std::string::npos) << logText << errorText;

  // The same record is used again with another name and kind; its bytes still point at `data`.
  record.FileName = "written.txt";
  record.DestinationKind = 0;
  where.path = written;
  EXPECT_TRUE(InstallFile(record, where));

  // Taken after both installs and before the forgetting, so the difference to `after` is the work
  // of ForgetPendingOperations alone.
  std::vector<std::string> before = pendingEntries();
  // For a deletion the path is looked up among the sources and its destination must be empty; for
  // a replacement it is looked up among the destinations. Stepping by two keeps the pairs aligned.
  auto hasDestination = [](const std::vector<std::string>& entries, const std::string& path, bool deletion) {
    for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
      const std::string& named = deletion ? entries[i] : entries[i + 1];
      if ((deletion ? entries[i + 1].empty() : true) && EqualsIgnoringCase(WithoutPendingPrefix(named), path))
        return true;
    }
    return false;
  };
  EXPECT_TRUE(hasDestination(before, target, false));
  EXPECT_TRUE(hasDestination(before, other, true));
  // The complete copy that waits for the restart lies beside the target.
  for (std::size_t i = 0; i + 1 < before.size(); i += 2)
    if (EqualsIgnoringCase(WithoutPendingPrefix(before[i + 1]), target)) {
      const std::string parked = WithoutPendingPrefix(before[i]);
      // The queued path may use the short 8.3 form of the folder, so either spelling is accepted.
      EXPECT_TRUE(EqualsIgnoringCase(FolderPart(parked), FolderPart(ShortPathName(target))) ||
                  EqualsIgnoringCase(FolderPart(parked), folder))
          << parked;
      std::string copy;
      EXPECT_EQ(ReadWholeFile(parked, copy), kFileOk);
      EXPECT_EQ(copy, data);
    }

  std::string log;
  ForgetPendingOperations(writtenFiles, &log);
  std::vector<std::string> after = pendingEntries();
  EXPECT_TRUE(hasDestination(after, target, false)) << log;  // parked: not written by this run
  EXPECT_TRUE(hasDestination(after, other, true)) << log;
  EXPECT_FALSE(hasDestination(after, written, true)) << log;
  // One dropped operation is two strings, source and destination, hence the difference of 2.
  EXPECT_EQ(after.size() + 2, before.size()) << log;

  // The marker goes before the wait, which lasts at most 30 seconds; then both handles from
  // createProcess are closed.
  plat::deleteFile(marker);
  plat::waitForSingleObject(process.process, 30000);
  plat::closeHandle(process.process);
  plat::closeHandle(process.thread);
}

TEST_F(FileActionsWin, ComServerAndTypeLibraryAreRegistered) {
  const std::string server = JoinPath(folder, "com_server.dll");
  ASSERT_TRUE(plat::copyFile(fixture("com_server.dll"), server, false));
  const std::string library = fixture("test_library.tlb");
  ASSERT_TRUE(FileExists(library));
  // The missing server comes after the good one, so one call covers both outcomes and shows that a
  // failed server does not keep the type library from being registered.
  comServers = {server, JoinPath(folder, "missing.dll")};
  typeLibraries = {library};
  RegisterComponents();
  EXPECT_NE(logText.find("Registering COM File \"" + server + "\"...OK\r\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find("missing.dll\"...LoadLibrary() Failed\r\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find("Registering Type Library \"" + library + "\"...OK\r\n"), std::string::npos) << logText;
  // Read from the registry itself, so that the "OK" in the log is backed by a real effect.
  EXPECT_EQ(readText(plat::kHkeyLocalMachine, "Software\\Vorlune Tests\\ComServer", "Registered"), "yes");
  // Type libraries are registered under their identifier and then their version, so both parts
  // must match those in test_library.tlb.
  const std::string typeLibKey = "TypeLib\\{7A1E3C52-4B9D-4E2A-9C61-3F0D2B8E5A17}\\1.2";
  EXPECT_TRUE(keyExists(plat::kHkeyClassesRoot, typeLibKey));
  EXPECT_TRUE(UnregisterTypeLibrary(library));
  EXPECT_FALSE(keyExists(plat::kHkeyClassesRoot, typeLibKey));
  EXPECT_FALSE(RegisterTypeLibrary(JoinPath(folder, "missing.tlb")));
}

TEST_F(FileActionsWin, SharedFileCountsAcrossInstallations) {
  plat::KeyHandle key = 0;
  // Makes sure the key exists. Without it the first sharedCount would give -2 for a missing key
  // instead of the expected -1.
  ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, kSharedDlls, plat::kKeyAllAccess, &key, nullptr), 0);
  plat::regCloseKey(key);
  const std::string path = JoinPath(folder, "shared.dll");
  FileRecordFields record;
  record.DestinationKind = 1;
  record.FileFlags = kFileShared;
  EXPECT_EQ(sharedCount(path), -1);
  addToSharedLists(record, path);
  CountSharedFiles();
  EXPECT_EQ(sharedCount(path), 1);

  const std::string recorded = sharedFilesText;
  // The file is already in the recorded text, so a reinstallation must not count it twice: the
  // count stays 1 and the text is unchanged.
  reinstall = true;
  CountSharedFiles();  // sharedFilesText is the earlier record's text
  EXPECT_EQ(sharedCount(path), 1);
  EXPECT_EQ(sharedFilesText, recorded);

  reinstall = false;
  // With the recorded text empty, the path still in sharedList counts as new, and the existing 1
  // becomes 2.
  sharedFilesText.clear();
  CountSharedFiles();  // a second product with the same file
  EXPECT_EQ(sharedCount(path), 2);
  EXPECT_EQ(errorText, "");
}

}  // namespace
