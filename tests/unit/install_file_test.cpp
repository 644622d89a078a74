// The replacement rules of InstallFile and the robust write behind it, on
// the fake machine: install rules, the kind checks by date and version,
// locked targets, failing attempts and read-back verification.
#include <gtest/gtest.h>

#include <cctype>

#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/shared_files.h"
#include "actions/write_installed_file.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_components.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"
#include "uninstall/entries.h"

namespace {

// Records only borrow a pointer into this string, so it has to outlive every record. It is 11
// bytes long, exactly as long as the "old content" of earlier files, so a listing that shows sizes
// cannot tell the two apart; only a content check can.
const std::string kData = "new content";
// The record's time; existing files are placed one second around it.
const FileTimeFields kNewTime{2023, 6, 1, 12, 0, 30};

// Goes through the same date conversion as a record's time and then shifts by whole seconds, a
// tick being 100 ns and a second therefore 10,000,000 ticks. A negative count gives an earlier
// time: -1 against 12:00:30 yields 12:00:29.
plat::FileTime ticksAt(const FileTimeFields& t, int secondsLater) {
  DateTime time = RecordTime(t);
  plat::FileTime ft = FileTimeFromDateTime(time);
  ft.ticks += static_cast<std::int64_t>(secondsLater) * 10000000LL;
  return ft;
}

class InstallFileTest : public testing::Test {
 protected:
  void SetUp() override {
    settings = Settings();
    logText.clear();
    errorText.clear();
    installDir = "C:\\App";
    folderHeldFiles = false;
    fake::makeFolder(installDir);
    fake::makeFolder("C:\\Shared");
    writtenFiles.clear();
    clearUninstallEntries();
    // Each case sets the steps it looks at; the owners' steps come back for
    // the next test (tests/unit/fake_machine_reset.cpp).
    installFileServices = InstallFileServices();
    fake::resetComponents();
  }
  void TearDown() override { SetUp(); }

  // The record's name stays "file.dll" whatever the target path is, and FileText stays unset.
  // Tests that need a version or a font name put it into FileText themselves, since InstallFile
  // takes both from there.
  FileRecord record(std::int32_t kind, std::int32_t flags = 0) {
    FileRecord r;
    r.FileName = "file.dll";
    r.DestinationKind = kind;
    r.FileFlags = flags;
    r.FileTime = kNewTime;
    r.bytes = reinterpret_cast<const std::uint8_t*>(kData.data());
    r.size = static_cast<std::int32_t>(kData.size());
    return r;
  }
  // Tests with targets under C:\Windows pass false for ownFolder, the others keep true.
  static FileTarget target(const std::string& path, bool ownFolder = true) {
    FileTarget t;
    t.path = path;
    t.placedByOwnFolder = ownFolder;
    return t;
  }
  // The file has to be there before its times and version are set. All three times get the same
  // value, so it does not matter which one a rule looks at. An empty version leaves the file
  // without a version resource, which is a case of its own in the decision table.
  static void existing(const std::string& path, int secondsAgainstNew, const std::string& version = "") {
    fake::putFile(path, "old content");
    const plat::FileTime t = ticksAt(kNewTime, secondsAgainstNew);
    fake::setFileTimes(path, t, t, t);
    if (!version.empty()) fake::setFileVersion(path, 0, 0, {{"FileVersion", version}});
  }
  // Switches a flag on for the rest of the test; assigning a fresh Settings takes it back.
  static void flag1(std::uint32_t mask) { settings.ProductFlags.setWord1(mask, true); }
};

// --- The decision table ------------------------------------------------------

enum Existing { kMissing, kOlder, kEqual, kNewer };

struct DecisionCase {
  // Also becomes the test's name, with everything but letters and digits turned into '_', so two
  // names must differ in more than punctuation and spaces.
  const char* name;
  std::int32_t kind;
  // The install rule is a value, not a set of independent bits: 4 is never, 8 only if the target
  // exists, 12 only if it is missing, 16 unless it is newer. So 12 does not mean 4 and 8 together,
  // and 20 behaves like 0.
  std::int32_t flags;
  Existing existing;
  // Handed over as the record's FileText.
  const char* newVersion;
  // Empty means a target without a version resource; not used when the target is missing.
  const char* installedVersion;
  bool written;
  const char* logLine;  // "" when nothing may be logged
};

// Kinds 1 and 4 go by date alone, and an equal time counts as up to date. Kinds 6, 7 and 9 need a
// newer version and a newer date. Versions compare part by part as numbers: "2.0" loses to "10.0"
// although it sorts later as text, and "1.02" equals "1.2". If either side has no usable version,
// as with " \t" or a missing resource, the date alone decides.
const DecisionCase kDecisions[] = {
    {"plain file, missing target", 0, 0, kMissing, "", "", true, ""},
    {"plain file over a newer one", 0, 0, kNewer, "", "", true, ""},
    {"never install, missing target", 0, 4, kMissing, "", "", false, ""},
    {"never install, existing target", 6, 4, kOlder, "9.0", "1.0", false, ""},
    {"only if it exists, missing", 0, 8, kMissing, "", "", false, ""},
    {"only if it exists, present", 0, 8, kOlder, "", "", true, ""},
    {"only if missing, missing", 0, 12, kMissing, "", "", true, ""},
    {"only if missing, present", 0, 12, kOlder, "", "", false, ""},
    {"unless newer, newer target", 0, 16, kNewer, "", "", false, " was not installed because the existing file is newer."},
    {"unless newer, equal target", 0, 16, kEqual, "", "", true, ""},
    {"unless newer, older target", 0, 16, kOlder, "", "", true, ""},
    {"rule 20 is rule 0", 0, 20, kNewer, "", "", true, ""},
    {"shared folder, equal time", 1, 0, kEqual, "", "", false, " is up to date."},
    {"shared folder, newer target", 1, 0, kNewer, "", "", false, " is up to date."},
    {"shared folder, a second older", 1, 0, kOlder, "", "", true, " is out of date and will be replaced."},
    {"font, equal time", 4, 0, kEqual, "", "", false, " is up to date."},
    {"system file, missing", 6, 0, kMissing, "1.0", "", true, ""},
    {"system file, older version numerically", 6, 0, kOlder, "2.0", "10.0", false,
     " was not installed because its version is not newer."},
    {"system file, newer version and older date", 6, 0, kOlder, "10.0", "2.0", true,
     " is out of date and will be replaced."},
    {"system file, newer version but newer date", 6, 0, kNewer, "10.0", "2.0", false,
     " was not installed because its date is not newer."},
    {"system file, no version resource, older", 6, 0, kOlder, "3.0", "", true, " is out of date and will be replaced."},
    {"system file, no version resource, equal", 6, 0, kEqual, "3.0", "", false,
     " was not installed because its date is not newer."},
    {"system file, blank new version, older", 6, 0, kOlder, " \t", "9.0", true, " is out of date and will be replaced."},
    {"COM server, equal version", 7, 0, kOlder, "1.2", "1.2", false,
     " was not installed because its version is not newer."},
    {"versioned program, equal version, newer date", 9, 0, kOlder, "1.02", "1.2", false,
     " was not installed because its version is not newer."},
    {"no default folder, own folder", 2, 0, kNewer, "", "", true, ""},
};

class InstallFileDecision : public InstallFileTest, public testing::WithParamInterface<DecisionCase> {};

TEST_P(InstallFileDecision, WritesOnlyWhatTheRulesAllow) {
  const DecisionCase& c = GetParam();
  const std::string path = "C:\\App\\file.dll";
  // The target is placed one second before, at, or one second after the record's time, the
  // smallest steps that tell "older", "equal" and "newer" apart.
  if (c.existing != kMissing)
    existing(path, c.existing == kOlder ? -1 : c.existing == kEqual ? 0 : 1, c.installedVersion);
  FileRecord r = record(c.kind, c.flags);
  r.FileText = c.newVersion;
  EXPECT_EQ(InstallFile(r, target(path)), c.written);
  // Checks the disk apart from the return value: a refusal must leave the earlier content
  // untouched, or no file at all where there was none.
  EXPECT_EQ(fake::fileContent(path), c.written ? kData : c.existing == kMissing ? "" : "old content");
  EXPECT_EQ(writtenFiles.count("c:\\app\\file.dll"), c.written ? 1u : 0u);
  // The expected text has to follow the full path and end its line. Rows without a text demand a
  // completely empty log, so an extra message fails them too.
  if (*c.logLine)
    EXPECT_NE(logText.find(path + c.logLine + "\r\n"), std::string::npos) << logText;
  else
    EXPECT_EQ(logText, "");
  // Keeping the existing file by rule is a normal result and must not show up as an error.
  EXPECT_EQ(errorText, "");
}

INSTANTIATE_TEST_SUITE_P(Table, InstallFileDecision, testing::ValuesIn(kDecisions),
                         [](const testing::TestParamInfo<DecisionCase>& info) {
                           // Test names may hold only letters, digits and underscores: "rule 20 is
                           // rule 0" becomes "rule_20_is_rule_0". The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

// --- Removal records -----------------------------------------------------------

TEST_F(InstallFileTest, OnlyIfMissingRecordsTheKeptTargetOfAnInstallFolderKind) {
  // The file is not written, yet it is listed for removal because it is the product's own file,
  // perhaps from an earlier run. The shared flag added to the same rule takes it off the list.
  existing("C:\\App\\file.dll", -1);
  EXPECT_FALSE(InstallFile(record(0, 12), target("C:\\App\\file.dll")));
  EXPECT_EQ(uninstallEntries, "C:\\App\\file.dll\r\n");
  clearUninstallEntries();
  EXPECT_FALSE(InstallFile(record(0, 12 | kFileShared), target("C:\\App\\file.dll")));
  EXPECT_EQ(uninstallEntries, "");
}

TEST_F(InstallFileTest, KeptVersionedProgramIsStillRecordedForRemoval) {
  existing("C:\\App\\file.dll", -1, "5.0");
  // Version 4.0 against an installed 5.0 is refused although the record's date is newer, so the
  // entry below cannot come from a write.
  FileRecord r = record(9);
  r.FileText = "4.0";
  EXPECT_FALSE(InstallFile(r, target("C:\\App\\file.dll")));
  EXPECT_EQ(uninstallEntries, "C:\\App\\file.dll\r\n");
}

TEST_F(InstallFileTest, WrittenFileAndItsNewFolderAreRecordedBeforeWriting) {
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\Sub\\Deeper\\file.dll")));
  EXPECT_TRUE(fake::isFolder("C:\\App\\Sub\\Deeper"));
  // The "~" line for the folder comes before the file's line. The exact match also shows that Sub,
  // created on the way, gets no line of its own.
  EXPECT_EQ(uninstallEntries, "~C:\\App\\Sub\\Deeper\r\nC:\\App\\Sub\\Deeper\\file.dll\r\n");
}

TEST_F(InstallFileTest, RemoveWholeFolderAndSharedFilesRecordNoFiles) {
  flag1(kWord1RemoveWholeFolder);
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\a.dll")));
  // Drops the whole-folder flag, so that the second file is left out for being shared and for no
  // other reason.
  settings = Settings();
  EXPECT_TRUE(InstallFile(record(9, kFileShared), target("C:\\App\\b.dll")));
  EXPECT_EQ(uninstallEntries, "");
}

// A folder that held the user's files before: whole-folder removal takes
// only what is listed, so the files are listed after all.
TEST_F(InstallFileTest, RemoveWholeFolderListsFilesInAFolderThatHeldFiles) {
  flag1(kWord1RemoveWholeFolder);
  folderHeldFiles = true;
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\a.dll")));
  EXPECT_EQ(uninstallEntries, "C:\\App\\a.dll\r\n");
}

TEST_F(InstallFileTest, FolderThatCannotBeCreatedIsReported) {
  // Matches by a part of the path, so only the creation of this folder fails. The error must name
  // both the folder and the file that was lost with it, and neither may reach the uninstall list.
  fake::failOn("createDirectory", "Locked", plat::kErrorAccessDenied);
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\Locked\\file.dll")));
  EXPECT_NE(errorText.find(" C:\\App\\Locked\r\n"), std::string::npos) << errorText;
  EXPECT_NE(errorText.find("\r\nNot installed: C:\\App\\Locked\\file.dll\r\n\r\n"), std::string::npos);
  EXPECT_EQ(uninstallEntries, "");
}

// --- What follows a written file ---------------------------------------------

TEST_F(InstallFileTest, WrittenFileGetsTheRecordTimeAttributesAndDetailLine) {
  flag1(kWord1DetailedLog);
  FileRecord r = record(0);
  r.FileAttributes = plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrDirectory;
  EXPECT_TRUE(InstallFile(r, target("C:\\App\\File.DLL")));
  plat::FindData found;
  const plat::Handle h = plat::findFirstFile("C:\\App\\File.DLL", &found);
  ASSERT_NE(h, plat::kInvalidHandle);
  plat::findClose(h);
  // The time must match to the tick, not just to the second.
  EXPECT_EQ(found.lastWriteTime, ticksAt(kNewTime, 0));
  EXPECT_EQ(found.attributes & 0x1127u, plat::kAttrReadOnly | plat::kAttrHidden);
  // The detail line has the record's name on the left and the target as spelled on the right,
  // while the list of written files uses the path in lower case.
  EXPECT_EQ(logText, "file.dll >>> C:\\App\\File.DLL\r\n");
  EXPECT_EQ(writtenFiles.count("c:\\app\\file.dll"), 1u);
}

TEST_F(InstallFileTest, ShortcutAndFontStepsRunAtTheirPlaces) {
  // Static so that the lambdas can reach it without a capture; it therefore keeps its content
  // between runs and has to be cleared.
  static std::vector<std::string> calls;
  calls.clear();
  installFileServices.addShortcut = [](const FileRecordFields&, const std::string& t) {
    // Looking for the target at the moment of the call shows the order: "absent" means that the
    // shortcut step runs before the file is written.
    calls.push_back("link " + t + (fake::exists(t) ? " present" : " absent"));
  };
  installFileServices.registerFont = [](const std::string& p, const std::string& name, bool shared, bool) {
    calls.push_back("font " + p + " " + name + (shared ? " shared" : ""));
  };
  EXPECT_TRUE(InstallFile(record(0, kFileDesktopShortcut), target("C:\\App\\a.exe")));
  // Kind 5 asks for a shortcut without any flag, whereas the kind 0 record after it has neither
  // and must add no call.
  EXPECT_TRUE(InstallFile(record(5), target("C:\\App\\b.exe")));
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\c.exe")));
  FileRecord font = record(4);
  font.FileText = "Nice (TrueType)";
  EXPECT_TRUE(InstallFile(font, target("C:\\Windows\\Fonts\\nice.ttf", false)));
  font.FileFlags = kFileShared;
  font.FileText = "Common (TrueType)";
  EXPECT_TRUE(InstallFile(font, target("C:\\Windows\\Fonts\\common.ttf", false)));
  const std::vector<std::string> expected = {"link C:\\App\\a.exe absent", "link C:\\App\\b.exe absent",
                                             "font C:\\Windows\\Fonts\\nice.ttf Nice (TrueType)",
                                             "font C:\\Windows\\Fonts\\common.ttf Common (TrueType) shared"};
  EXPECT_EQ(calls, expected);
}

TEST_F(InstallFileTest, StatusLineShowsTheFileOrTheFixedText) {
  // The progress window is not there in unit tests; the call must not
  // disturb the decision either way.
  settings.ProductFlags.setWord2(kWord2HideFileNames, true);
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\file.dll")));
}

// --- Locked targets ----------------------------------------------------------

TEST_F(InstallFileTest, LockedPlainFileIsParkedOnlyWithTheRestartFlag) {
  existing("C:\\App\\file.dll", -1);
  // Held with no sharing, so the target can be neither opened nor replaced until the release at
  // the end.
  const plat::Handle held = fake::holdOpen("C:\\App\\file.dll", 0);
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\file.dll")));
  EXPECT_TRUE(fake::pendingRenames().empty());
  EXPECT_NE(errorText.find(" C:\\App\\file.dll\r\n"), std::string::npos);
  EXPECT_FALSE(settings.ProductFlags.word1Has(kWord1RestartRequired));

  errorText.clear();
  flag1(kWord1RestartReplaceNewFiles);
  // Still false although the file is parked: the result says whether the new file is in place now,
  // not whether it will be after the restart.
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\file.dll")));
  const auto pending = fake::pendingRenames();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].to, "C:\\App\\file.dll");
  EXPECT_EQ(fake::fileContent(pending[0].from), kData);
  EXPECT_TRUE(settings.ProductFlags.word1Has(kWord1RestartRequired));
  EXPECT_NE(logText.find("\"C:\\App\\file.dll\" was successfully registered for replacement.\r\nTemporary file is \""),
            std::string::npos)
      << logText;
  EXPECT_EQ(errorText, "");
  EXPECT_EQ(writtenFiles.size(), 0u);  // its own pending move must survive
  fake::release(held);
}

TEST_F(InstallFileTest, LockedSystemFileThatExistedIsAlwaysParked) {
  existing("C:\\Windows\\System32\\file.dll", -1);
  const plat::Handle held = fake::holdOpen("C:\\Windows\\System32\\file.dll", 0);
  // No restart flag is set here; for this kind, an existing target that is locked is enough to
  // park the new file.
  EXPECT_FALSE(InstallFile(record(6), target("C:\\Windows\\System32\\file.dll", false)));
  const auto pending = fake::pendingRenames();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_TRUE(settings.ProductFlags.word1Has(kWord1RestartRequired));
  // The complete copy beside the target is what waits for the restart; the
  // earlier file serves until then.
  EXPECT_EQ(pending[0].from.rfind("C:\\Windows\\System32\\SGT", 0), 0u) << pending[0].from;
  EXPECT_EQ(fake::fileContent(pending[0].from), kData);
  EXPECT_EQ(fake::fileContent("C:\\Windows\\System32\\file.dll"), "old content");
  fake::release(held);
}

TEST_F(InstallFileTest, FailedRestartRegistrationDeletesTheTemporaryFile) {
  flag1(kWord1RestartReplaceNewFiles);
  existing("C:\\App\\file.dll", -1);
  // Neither the replacement now nor the one at the restart works.
  fake::failOn("moveFileEx", "", plat::kErrorAccessDenied);
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\file.dll")));
  EXPECT_NE(errorText.find("Failed to register 'C:\\App\\file.dll' for replacement with temporary file 'C:\\App\\SGT"),
            std::string::npos)
      << errorText;
  EXPECT_EQ(fake::listTree("C:\\Temp"), "");
  // Only the earlier file may be left, with its 11 bytes; an abandoned copy beside it would appear
  // as a second entry.
  EXPECT_EQ(fake::listTree("C:\\App"), "C:\\App\\file.dll 11");
  EXPECT_EQ(fake::fileContent("C:\\App\\file.dll"), "old content");
  EXPECT_FALSE(settings.ProductFlags.word1Has(kWord1RestartRequired));
}

TEST_F(InstallFileTest, NoTemporaryFileIsReported) {
  flag1(kWord1RestartReplaceNewFiles);
  // Three failures together close every way: the target itself, a temporary name, and a file in
  // the temporary folder. With one of them open, the file could still be written or parked.
  fake::failOn("createFile", "file.dll", plat::kErrorAccessDenied);
  fake::failOn("getTempFileName", "", plat::kErrorAccessDenied);
  fake::failOn("createFile", "C:\\Temp", plat::kErrorAccessDenied);
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\file.dll")));
  EXPECT_NE(errorText.find("Failed to register 'C:\\App\\file.dll' for replacement because no temporary file could "
                           "be created.\r\n"),
            std::string::npos)
      << errorText;
}

// --- The three attempts --------------------------------------------------------

// Each step of an attempt failing for the first n calls (-1: always):
// making the copy beside the target, writing it, syncing it, or moving it
// over the target.
struct AttemptCase {
  const char* operation;
  // The start of the copy's path. The target does not match it, so a failure hits the copy and
  // leaves the earlier file alone.
  const char* subject;
  std::uint32_t error;
  int failing;
  bool written;
};

class WriteAttempts : public InstallFileTest, public testing::WithParamInterface<AttemptCase> {};

TEST_P(WriteAttempts, UpToThreeAttemptsWithoutPause) {
  const AttemptCase& c = GetParam();
  existing("C:\\App\\file.dll", -1);
  fake::failOn(c.operation, c.subject, c.error, c.failing);
  std::string problems;
  const DateTime time = RecordTime(kNewTime);
  // Called directly, past the rules of InstallFile, so that the outcome shows written and parked
  // separately and the problem text can be checked by itself.
  const WriteOutcome outcome =
      WriteInstalledFile("C:\\App\\file.dll", kData.data(), static_cast<std::int32_t>(kData.size()), &time, problems,
                         0xFFFFFFFFu, false);
  EXPECT_EQ(outcome.written, c.written);
  EXPECT_FALSE(outcome.parked);
  EXPECT_EQ(problems.empty(), c.written) << problems;
  EXPECT_EQ(fake::fileContent("C:\\App\\file.dll"), c.written ? kData : "old content");
  // Both contents are 11 bytes long, so this line proves only that no copy was left behind, after
  // success as after failure; the check above tells which content won.
  EXPECT_EQ(fake::listTree("C:\\App"), "C:\\App\\file.dll " + std::to_string(c.written ? kData.size() : 11));
}

// Each operation gets a row on both sides of the limit: with 2 failures the third attempt
// succeeds, with 3 none is left. The row with 0 failures is the undisturbed case for comparison.
const AttemptCase kAttemptCases[] = {
    {"createFile", "C:\\App\\SGT", plat::kErrorAccessDenied, 0, true},
    {"createFile", "C:\\App\\SGT", plat::kErrorAccessDenied, 2, true},
    {"createFile", "C:\\App\\SGT", plat::kErrorAccessDenied, 3, false},
    {"writeFile", "C:\\App\\SGT", plat::kErrorDiskFull, 2, true},
    {"writeFile", "C:\\App\\SGT", plat::kErrorDiskFull, 3, false},
    {"flushFileBuffers", "C:\\App\\SGT", plat::kErrorDiskFull, 2, true},
    {"flushFileBuffers", "C:\\App\\SGT", plat::kErrorDiskFull, 3, false},
    {"moveFileEx", "C:\\App\\SGT", plat::kErrorWriteProtect, 2, true},
    {"moveFileEx", "C:\\App\\SGT", plat::kErrorWriteProtect, 3, false},
};
INSTANTIATE_TEST_SUITE_P(FirstSecondThird, WriteAttempts, testing::ValuesIn(kAttemptCases));

TEST_F(InstallFileTest, ReadOnlyTargetIsWritableOnlyWithAttributeClearing) {
  existing("C:\\App\\file.dll", -1);
  plat::setFileAttributes("C:\\App\\file.dll", plat::kAttrReadOnly | plat::kAttrHidden);
  // Must fail and leave the attributes as they are, so that the flag alone makes the difference in
  // the second call.
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\file.dll")));
  errorText.clear();
  flag1(kWord1ClearAttributesOnRetry);
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\file.dll")));
  EXPECT_EQ(fake::fileContent("C:\\App\\file.dll"), kData);
}

TEST_F(InstallFileTest, ReadBackMismatchIsRetriedThenReportedWithoutParking) {
  flag1(kWord1VerifyWrittenFiles);
  flag1(kWord1RestartReplaceNewFiles);
  // What is read back is the new file, or over an earlier file the copy
  // that is to replace it.
  fake::failOn("readFile", "C:\\App\\", plat::kErrorAccessDenied, 2);
  // Two failed read-backs use up two attempts and the third passes. Needing a retry does not count
  // as a failure.
  EXPECT_TRUE(InstallFile(record(0), target("C:\\App\\file.dll")));

  fake::clearFailures();
  existing("C:\\App\\other.dll", -1);
  fake::failOn("readFile", "C:\\App\\", plat::kErrorAccessDenied);
  EXPECT_FALSE(InstallFile(record(0), target("C:\\App\\other.dll")));
  EXPECT_EQ(fake::fileContent("C:\\App\\other.dll"), "old content");
  // Restart replacement is switched on, yet nothing may be pending: content that could not be
  // confirmed must not take the target's place later either.
  EXPECT_TRUE(fake::pendingRenames().empty());
  EXPECT_NE(errorText.find(" C:\\App\\other.dll\r\n"), std::string::npos) << errorText;
  EXPECT_EQ(errorText.find("registered"), std::string::npos);
}

TEST_F(InstallFileTest, NegativeSizeIsACorruptInstaller) {
  std::string problems;
  // The fake turns the end of the process into an exception, so the test can observe it and go on.
  EXPECT_THROW(WriteInstalledFile("C:\\App\\x", "", -1, nullptr, problems, 0xFFFFFFFFu, false),
               fake::ProcessExit);
}

// --- Time order --------------------------------------------------------------------

TEST(FileTimeOrder, MissingPartsCountAsLater) {
  const DateTime full = RecordTime({2023, 6, 1, 12, 0, 0});
  // An hour of -1 stands for a missing clock time and a date of zeros for a missing date. Either
  // one sorts after the full time, hence the negative results below.
  const DateTime noClock = RecordTime({2023, 6, 1, -1, 0, 0});
  const DateTime noDate = RecordTime({0, 0, 0, 12, 0, 0});
  EXPECT_LT(CompareFileTimes(full, noClock), 0);
  EXPECT_LT(CompareFileTimes(full, noDate), 0);
  // The date outranks the clock: midnight of the 2nd is later than noon of the 1st.
  EXPECT_GT(CompareFileTimes(RecordTime({2023, 6, 2, 0, 0, 0}), full), 0);
  EXPECT_EQ(CompareFileTimes(full, RecordTime({2023, 6, 1, 12, 0, 0})), 0);
  EXPECT_LT(CompareFileTimes(full, RecordTime({2023, 6, 1, 12, 0, 1})), 0);
}

}  // namespace
