// The shared-file list, the SharedDLLs counts and component registration.
#include <gtest/gtest.h>

#include "actions/install_file.h"
#include "actions/registration.h"
#include "actions/shared_files.h"
#include "actions/type_libraries.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_components.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "run/install_state.h"

namespace {

// These tests run the shared-file bookkeeping on a fake registry and a fake component machine.
// addToSharedLists sorts installed files into sharedList, comServers and typeLibraries.
// CountSharedFiles then raises the registry count of each listed file and appends the ones it
// raised to sharedFilesText, the text a later reinstall reads to release its earlier counts first.
// RegisterComponents works through the other two lists and writes its results to logText. All of
// this state is global, so the fixture resets it before and after each test.
const char kSharedDlls[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Gives the value's four bytes, lowest first, as the registry holds a DWORD: 0x0102 becomes 02 01
// 00 00.
std::string dword(std::uint32_t v) {
  std::string d(4, '\0');
  for (int i = 0; i < 4; ++i) d[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return d;
}

class SharedFiles : public testing::Test {
 protected:
  // The last line writes an empty unnamed value so that the SharedDLLs key exists. Without the key
  // CountSharedFiles reports a registry error and raises nothing.
  void SetUp() override {
    settings = Settings();
    sharedList.clear();
    comServers.clear();
    typeLibraries.clear();
    sharedFilesText.clear();
    reinstall = false;
    logText.clear();
    errorText.clear();
    fake::resetComponents();
    fake::regPut(kSharedDlls, "", plat::kRegSz, "");
  }
  void TearDown() override { SetUp(); }

  static void note(std::int32_t kind, bool shared, const std::string& path) {
    FileRecordFields r;
    r.DestinationKind = kind;
    r.FileFlags = shared ? kFileShared : 0;
    addToSharedLists(r, path);
  }
  // Returns -1 for a missing value, which keeps a deleted count apart from a count of 0. It joins
  // the two low bytes, so it is right up to 65535 and needs at least two bytes of data.
  static std::int64_t count(const std::string& path) {
    std::uint32_t type = 0;
    std::string data;
    if (!fake::regValue(kSharedDlls, path, &type, &data)) return -1;
    EXPECT_EQ(type, plat::kRegDword);
    return static_cast<unsigned char>(data[0]) | (static_cast<unsigned char>(data[1]) << 8);
  }
};

TEST_F(SharedFiles, MarkersByKindAndSharedFlag) {
  // The shared flag gives a blank whatever the kind. The kind decides when the flag is off:
  // nothing for 1, a blank for 6, "^" for 7 and the byte 0xA9 for 8.
  const struct {
    std::int32_t kind;
    bool shared;
    const char* marker;
  } cases[] = {{1, true, " "},   {1, false, ""},  {6, true, " "},       {6, false, " "},
               {7, true, " "},   {7, false, "^"}, {8, true, " "},       {8, false, "\xA9"}};
  for (const auto& c : cases) EXPECT_EQ(SharedFileMarker(c.kind, c.shared), c.marker) << c.kind << c.shared;
}

TEST_F(SharedFiles, ListsAreFilledByKind) {
  // Kinds 0 and 9 are dropped even with the shared flag, while kind 1 is listed without it. Kinds
  // 7 and 8 go into a second list as well, and there the path carries no marker, because it is
  // used to load the file.
  note(0, true, "C:\\App\\a");
  note(1, false, "C:\\S\\b");
  note(6, false, "C:\\W\\c");
  note(7, false, "C:\\W\\d");
  note(8, true, "C:\\W\\e");
  note(9, true, "C:\\App\\f");
  EXPECT_EQ(sharedList, (std::vector<std::string>{"C:\\S\\b", "C:\\W\\c ", "C:\\W\\d^", "C:\\W\\e "}));
  EXPECT_EQ(comServers, std::vector<std::string>{"C:\\W\\d"});
  EXPECT_EQ(typeLibraries, std::vector<std::string>{"C:\\W\\e"});
}

TEST_F(SharedFiles, TakingItemsOffTheSharedFilesText) {
  // Items are quoted, separated by semicolons, and a quote inside an item is doubled. Each
  // successful take cuts the item and its semicolon off the front, so two takes leave "rest",
  // which has no opening quote and ends the reading unchanged.
  std::string text = "\"C:\\a^\";\"say \"\"hi\"\"\";rest";
  std::string item;
  ASSERT_TRUE(TakeSharedItem(text, &item));
  EXPECT_EQ(item, "C:\\a^");
  EXPECT_EQ(WithoutSharedMarker(item), "C:\\a");
  ASSERT_TRUE(TakeSharedItem(text, &item));
  EXPECT_EQ(item, "say \"hi\"");
  EXPECT_FALSE(TakeSharedItem(text, &item));
  EXPECT_EQ(text, "rest");
  // An empty item ends the reading just as an unquoted one does.
  text = "\"\";x";
  EXPECT_FALSE(TakeSharedItem(text, &item));
  EXPECT_EQ(WithoutSharedMarker("x\xA9"), "x");
  EXPECT_EQ(WithoutSharedMarker("x \xA9"), "x ");  // the blank is looked for before 0xA9
  // The blank comes off first and uncovers 0xA9, which then comes off too. In the case above the
  // blank is still covered when its turn comes, so it stays. Each marker is removed once at most,
  // which is why "x^^" keeps one.
  EXPECT_EQ(WithoutSharedMarker("x\xA9 "), "x");
  EXPECT_EQ(WithoutSharedMarker("x^^"), "x^");
}

TEST_F(SharedFiles, FirstInstallReinstallAndASecondProduct) {
  note(1, true, "C:\\Shared\\lib.dll");
  note(6, false, "C:\\Windows\\System32\\sys.dll");
  CountSharedFiles();
  EXPECT_EQ(count("C:\\Shared\\lib.dll"), 1);
  EXPECT_EQ(count("C:\\Windows\\System32\\sys.dll"), 1);
  EXPECT_EQ(sharedFilesText, "\"C:\\Shared\\lib.dll \";\"C:\\Windows\\System32\\sys.dll \"");

  // The same product again: the previous counts are released first.
  const std::string recorded = sharedFilesText;
  // CountSharedFiles leaves sharedList filled, so the second run sees the same two files. Each
  // count goes from 1 to 0 in the release and back to 1, and the text is used up and rebuilt
  // rather than doubled.
  reinstall = true;
  sharedFilesText = recorded;
  CountSharedFiles();
  EXPECT_EQ(count("C:\\Shared\\lib.dll"), 1);
  EXPECT_EQ(sharedFilesText, recorded);

  // Another product with the same file.
  reinstall = false;
  // With no reinstall and no earlier text nothing is released, so lib.dll goes from 1 to 2.
  // sys.dll is not in the new list and keeps its 1.
  sharedFilesText.clear();
  sharedList = {"C:\\Shared\\lib.dll "};
  CountSharedFiles();
  EXPECT_EQ(count("C:\\Shared\\lib.dll"), 2);
  EXPECT_EQ(count("C:\\Windows\\System32\\sys.dll"), 1);
}

TEST_F(SharedFiles, ReleasePassDeletesCountsThatFallToZero) {
  fake::regPut(kSharedDlls, "C:\\old.dll", plat::kRegDword, dword(1));
  fake::regPut(kSharedDlls, "C:\\many.dll", plat::kRegDword, dword(5));
  reinstall = true;
  // The markers must be stripped before the registry lookup, since the values are named by the
  // bare path. The counts go from 1 to 0, which deletes the value, and from 5 to 4. A path without
  // a value gets none.
  sharedFilesText = "\"C:\\old.dll^\";\"C:\\many.dll\xA9\";\"C:\\never.dll\"";
  CountSharedFiles();
  EXPECT_EQ(count("C:\\old.dll"), -1);
  EXPECT_EQ(count("C:\\many.dll"), 4);
  EXPECT_EQ(count("C:\\never.dll"), -1);
  EXPECT_EQ(sharedFilesText, "");
}

TEST_F(SharedFiles, UnquotedPreviousTextStopsTheReleaseAndStays) {
  fake::regPut(kSharedDlls, "C:\\old.dll", plat::kRegDword, dword(3));
  reinstall = true;
  // The first take fails for want of a quote, so nothing is released and the old text is kept. The
  // new item is appended behind a semicolon.
  sharedFilesText = "C:\\old.dll";
  sharedList = {"C:\\new.dll "};
  CountSharedFiles();
  EXPECT_EQ(count("C:\\old.dll"), 3);
  EXPECT_EQ(sharedFilesText, "C:\\old.dll;\"C:\\new.dll \"");
}

// A count that cannot be read or raised is left as it is, and the file is
// not listed: the uninstaller would release another product's reference
// and, with the last one, delete the file that product still uses.
TEST_F(SharedFiles, ACountThatCannotBeRaisedIsNotListedForRelease) {
  const struct {
    const char* operation;
  } cases[] = {{"regQueryValueEx"}, {"regSetValueEx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // The second pass expects ours.dll at 1 again, so the count from the first pass has to go.
    // SetUp must follow the reset because it puts the SharedDLLs key back.
    fake::reset();
    SetUp();
    fake::regPut(kSharedDlls, "C:\\Shared\\theirs.dll", plat::kRegDword, dword(1));
    sharedList = {"C:\\Shared\\theirs.dll", "C:\\Shared\\ours.dll"};
    // The failure is tied to one file name. The loop must carry on past it, so ours.dll is still
    // counted and listed.
    fake::failOn(c.operation, "theirs.dll", 5);
    CountSharedFiles();
    fake::clearFailures();
    EXPECT_EQ(count("C:\\Shared\\theirs.dll"), 1);
    EXPECT_EQ(count("C:\\Shared\\ours.dll"), 1);
    EXPECT_EQ(sharedFilesText, "\"C:\\Shared\\ours.dll\"");
  }
}

// The release before a reinstallation leaves a count it cannot read: taken
// for 0 it would be deleted under the other products.
TEST_F(SharedFiles, ReleaseLeavesAnUnreadableCount) {
  // sharedList is empty here, so the release is the one step that touches this count. It must stay
  // 3, neither lowered to 2 nor deleted.
  fake::regPut(kSharedDlls, "C:\\Shared\\lib.dll", plat::kRegDword, dword(3));
  reinstall = true;
  sharedFilesText = "\"C:\\Shared\\lib.dll\"";
  fake::failOn("regQueryValueEx", "lib.dll", 5, 1);
  CountSharedFiles();
  EXPECT_EQ(count("C:\\Shared\\lib.dll"), 3);
}

TEST_F(SharedFiles, MissingKeyIsOneProblemLineAndNoChange) {
  fake::regRemoveKey(kSharedDlls);
  // The list has to hold something, because with an empty one and no reinstall the missing key is
  // not reported. The key must not be created on the way, and x.dll must not join the text, since
  // its count was not raised.
  sharedList = {"C:\\x.dll"};
  sharedFilesText = "\"C:\\prev.dll\"";
  CountSharedFiles();
  EXPECT_EQ(errorText, "Registry error: unable to increment shared file reference counts.\r\n\r\n");
  EXPECT_EQ(sharedFilesText, "\"C:\\prev.dll\"");
  EXPECT_FALSE(fake::regKeyExists(kSharedDlls));
}

TEST_F(SharedFiles, NothingToCountNeedsNoKey) {
  fake::regRemoveKey(kSharedDlls);
  sharedList.clear();
  sharedFilesText = "\"C:\\prev.dll\"";  // kept, not released: this is no reinstall
  CountSharedFiles();
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(sharedFilesText, "\"C:\\prev.dll\"");
}

TEST_F(SharedFiles, ComServersThenTypeLibrariesWithTheirLogLines) {
  fake::putFile("C:\\W\\good.dll", "x");
  fake::putFile("C:\\W\\noexport.dll", "x");
  fake::putFile("C:\\W\\lib.tlb", "x");
  // noexport.dll exists and loads, but the lookup of its entry point fails. missing.dll was never
  // put on the machine, so it fails one step earlier, at loading.
  fake::scriptLibraryCall("noexport.dll", "DllRegisterServer", 0, plat::kErrorProcNotFound);
  fake::scriptLibraryCall("good.dll", "DllRegisterServer", static_cast<std::int32_t>(0x80004005u));
  comServers = {"C:\\W\\good.dll", "C:\\W\\missing.dll", "C:\\W\\noexport.dll"};
  typeLibraries = {"C:\\W\\lib.tlb", "C:\\W\\missing.tlb"};
  // A failed file does not stop the run: the files after it are still tried, and type libraries
  // follow once the COM servers are done.
  RegisterComponents();
  const std::string expectedStart =
      "Registering COM File \"C:\\W\\good.dll\"...OK\r\n"  // its own result is not looked at
      "Registering COM File \"C:\\W\\missing.dll\"...LoadLibrary() Failed\r\n"
      "Registering COM File \"C:\\W\\noexport.dll\"...GetProcAddress(\"DllRegisterServer\") Failed\r\n"
      "Registering Type Library \"C:\\W\\lib.tlb\"...OK\r\n"
      "Registering Type Library \"C:\\W\\missing.tlb\"...FAILED\r\n";
  // Only the start of the log is compared, so text after these five lines is allowed.
  EXPECT_EQ(logText.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(logText.back(), '\n');
  EXPECT_EQ(fake::componentMachine().typeLibraries.count("C:\\W\\lib.tlb"), 1u);
}

TEST_F(SharedFiles, NothingToRegisterLogsNothing) {
  RegisterComponents();
  EXPECT_EQ(logText, "");
  EXPECT_TRUE(fake::libraryCalls().empty());
}

TEST_F(SharedFiles, TypeLibraryUnregistration) {
  fake::putFile("C:\\W\\lib.tlb", "x");
  EXPECT_TRUE(RegisterTypeLibrary("C:\\W\\lib.tlb"));
  EXPECT_TRUE(UnregisterTypeLibrary("C:\\W\\lib.tlb"));
  EXPECT_TRUE(fake::componentMachine().typeLibraries.empty());
  // The file is still there, so the failure comes from the missing type library support alone.
  fake::componentMachine().typeLibrariesAvailable = false;
  EXPECT_FALSE(RegisterTypeLibrary("C:\\W\\lib.tlb"));
}

TEST_F(SharedFiles, BindingOnlyProgramsAndKeepingTheirTime) {
  fake::putFile("C:\\App\\Setup.EXE", "x");
  fake::putFile("C:\\App\\setup.exe.bak", "x");
  const plat::FileTime installed{130000000000000000ULL};
  fake::setFileTimes("C:\\App\\Setup.EXE", installed, installed, installed);
  EXPECT_FALSE(BindExecutable("C:\\App\\Setup.EXE"));  // binding not enabled
  settings.ProductFlags.setWord2(kWord2BindPrograms, true);
  EXPECT_TRUE(BindExecutable("C:\\App\\Setup.EXE"));
  // The name must end in .exe in either case: "Setup.EXE" is bound, "setup.exe.bak" is not. The
  // refusal leaves no log line either.
  EXPECT_FALSE(BindExecutable("C:\\App\\setup.exe.bak"));
  EXPECT_EQ(fake::componentMachine().boundImages, std::vector<std::string>{"C:\\App\\Setup.EXE"});
  EXPECT_EQ(fake::componentMachine().bindFlags, std::vector<std::uint32_t>{0});
  plat::FindData found;
  // The search serves just to fill in found, so its handle is closed at once. The write time must
  // equal the one set before binding.
  plat::findClose(plat::findFirstFile("C:\\App\\Setup.EXE", &found));
  EXPECT_EQ(found.lastWriteTime, installed);
  EXPECT_EQ(logText, "Binding C:\\App\\Setup.EXE : OK\r\n");

  logText.clear();
  fake::componentMachine().bindAvailable = false;
  // Platform id 1 with major version 4 changes the bind flag from 0 to 1. The flag is recorded
  // even though the binding itself fails.
  fake::machine().os.platformId = 1;
  fake::machine().os.major = 4;
  EXPECT_FALSE(BindExecutable("C:\\App\\Setup.EXE"));
  EXPECT_EQ(fake::componentMachine().bindFlags.back(), 1u);
  EXPECT_EQ(logText.rfind("Binding C:\\App\\Setup.EXE : FAILED\r\n", 0), 0u);
}

}  // namespace
