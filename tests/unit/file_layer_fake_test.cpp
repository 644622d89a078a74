// File-layer behaviour that needs the fake machine: injected failures,
// missing system functions, old Windows versions, drive types, clocks.
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/file_layer.h"

namespace {

// Gives the tests a fresh fake machine, on which they place files, inject a fault with failOn or
// change the system, then call the real file layer and compare its result, the last system error
// and the files left behind. A failOn count limits how many calls fail, and its text selects the
// paths concerned.
class FakeFileLayer : public testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

std::uint64_t nowTicks() { return fake::now().ticks; }
// File times count units of 100 nanoseconds, and 10000 of them make a millisecond.
constexpr std::uint64_t kTicksPerMillisecond = 10000;

// --- Error codes and texts ----------------------------------------------------

struct ErrorTextCase {
  int code;
  const char* text;
};
// Codes outside the known range, such as 18, 99 and -1, share the text of code 1 instead of
// reading past the end of a list.
const ErrorTextCase kErrorTexts[] = {
    {0, "Success."},
    {1, "An unknown error occurred."},
    {2, "The filename is invalid."},
    {3, "The file was not found."},
    {4, "The directory does not exist."},
    {5, "The file is locked by another application."},
    {6, "Failed to read the file into memory."},
    {7, "Failed to write data to the file."},
    {8, "Too many files are already open."},
    {9, "An invalid parameter was used."},
    {10, "The file already exists."},
    {11, "Too many indexed files exist."},
    {12, "Access denied."},
    {13, "The file's Read-Only attribute is set."},
    {14, "The file's contents are corrupted."},
    {15, "Deletion failed."},
    {16, "The file is too large to load into memory."},
    {17, "Aborted by the user."},
    {18, "An unknown error occurred."},
    {99, "An unknown error occurred."},
    {-1, "An unknown error occurred."},
};

TEST(FileErrorText, EveryCode) {
  for (const ErrorTextCase& c : kErrorTexts) EXPECT_STREQ(FileErrorText(c.code), c.text) << c.code;
}

// How a failed CreateFileA is reported, for reading and for writing.
struct OpenErrorCase {
  std::uint32_t systemError;
  bool readOnlyFile;
  std::uint32_t mode;
  FileError expected;
};
// Access denied is the one system error here with two meanings: it becomes kFileReadOnly only when
// the file has the attribute and the mode writes. Reading the same file stays kFileAccessDenied.
// An error without a code of its own, such as a full disk, becomes kFileUnknownError.
const OpenErrorCase kOpenErrors[] = {
    {plat::kErrorFileNotFound, false, kModeReadShared, kFileNotFound},
    {plat::kErrorPathNotFound, false, kModeReadShared, kFileFolderMissing},
    {plat::kErrorTooManyOpenFiles, false, kModeReadShared, kFileTooManyOpen},
    {plat::kErrorAccessDenied, false, kModeReadShared, kFileAccessDenied},
    {plat::kErrorAccessDenied, false, kModeWriteNew, kFileAccessDenied},
    {plat::kErrorAccessDenied, true, kModeWriteNew, kFileReadOnly},
    {plat::kErrorAccessDenied, true, kModeReadShared, kFileAccessDenied},
    {plat::kErrorSharingViolation, false, kModeReadShared, kFileLocked},
    {plat::kErrorFileExists, false, kModeCreateNew, kFileAlreadyExists},
    {plat::kErrorInvalidParameter, false, kModeReadShared, kFileInvalidParameter},
    {plat::kErrorInvalidName, false, kModeReadShared, kFileInvalidName},
    {plat::kErrorDiskFull, false, kModeWriteNew, kFileUnknownError},
};

TEST_F(FakeFileLayer, OpenErrorsAreMapped) {
  for (const OpenErrorCase& c : kOpenErrors) {
    // Starts over for each row, so that neither the injected failure nor the read-only attribute
    // of the row before carries on.
    fake::reset();
    fake::putFile("C:\\a.txt", "x");
    if (c.readOnlyFile) plat::setFileAttributes("C:\\a.txt", plat::kAttrReadOnly);
    fake::failOn("createFile", "a.txt", c.systemError);
    DiskFile f;
    EXPECT_EQ(f.Open("C:\\a.txt", c.mode), c.expected) << c.systemError << " mode " << c.mode;
    EXPECT_EQ(f.failureText, FileErrorText(c.expected));
    // Open looks further into some failures and builds a text, yet callers must still find the
    // code of the failed call here.
    EXPECT_EQ(plat::getLastError(), c.systemError);
  }
}

TEST_F(FakeFileLayer, SharingViolationIsRetriedFiveTimes) {
  fake::putFile("C:\\a.txt", "x");
  // Share mode 0 lets nobody else open the file, and it is held for the whole test, so the retries
  // run out.
  plat::Handle other = fake::holdOpen("C:\\a.txt", 0);
  std::uint64_t before = nowTicks();
  DiskFile f;
  EXPECT_EQ(f.Open("C:\\a.txt", kModeReadShared), kFileLocked);
  // The pauses add up to 500 ms on the fake clock, which is the longest a caller waits for a held
  // file.
  EXPECT_EQ(nowTicks() - before, 500 * kTicksPerMillisecond);
  fake::release(other);
}

// The wait for a held file is announced once, before its first pause (the
// progress window shows the file it waits for); a free file announces nothing.
TEST_F(FakeFileLayer, WaitingForAHeldFileIsAnnouncedOnce) {
  // Static because the hook is a lambda without captures; it is set to zero separately since a
  // static keeps its value if the test is repeated.
  static int announced;
  announced = 0;
  beforeHeldFileWait = [] { ++announced; };
  fake::putFile("C:\\a.txt", "x");
  fake::putFile("C:\\b.txt", "x");
  plat::Handle other = fake::holdOpen("C:\\a.txt", 0);
  DiskFile f;
  EXPECT_EQ(f.Open("C:\\b.txt", kModeReadShared), kFileOk);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(f.Open("C:\\a.txt", kModeReadShared), kFileLocked);
  EXPECT_EQ(announced, 1);
  // The hook is global and would go on counting in later tests.
  beforeHeldFileWait = nullptr;
  fake::release(other);
}

TEST_F(FakeFileLayer, SharingViolationThatEndsInTimeOpens) {
  fake::putFile("C:\\a.txt", "x");
  // The first five opens fail and the sixth succeeds, so the try after the last pause must still
  // count.
  fake::failOn("createFile", "a.txt", plat::kErrorSharingViolation, 5);
  DiskFile f;
  EXPECT_EQ(f.Open("C:\\a.txt", kModeReadShared), kFileOk);
}

TEST_F(FakeFileLayer, OtherErrorsAreNotRetried) {
  fake::putFile("C:\\a.txt", "x");
  // Only one failure is injected: a second try would open the file, so the error below shows that
  // there was none. The unchanged clock shows that there was no pause either.
  fake::failOn("createFile", "a.txt", plat::kErrorAccessDenied, 1);
  std::uint64_t before = nowTicks();
  DiskFile f;
  EXPECT_EQ(f.Open("C:\\a.txt", kModeReadShared), kFileAccessDenied);
  EXPECT_EQ(nowTicks(), before);
}

TEST_F(FakeFileLayer, SharingFollowsTheUnusedSide) {
  // A read-only open asking to let others read also lets them write: a
  // second program can then open it for writing.
  fake::putFile("C:\\a.txt", "x");
  DiskFile reader, writer;
  ASSERT_EQ(reader.Open("C:\\a.txt", kModeOpenExisting | kModeNoWrite | kModeShareRead), kFileOk);
  // The writer shares both ways, so whether it opens depends only on what the reader allowed.
  EXPECT_EQ(writer.Open("C:\\a.txt", kModeOpenExisting | kModeNoRead | kModeShareRead | kModeShareWrite), kFileOk);
  reader.Close();
  writer.Close();
  // Without sharing asked for, nothing is added.
  ASSERT_EQ(reader.Open("C:\\a.txt", kModeOpenExisting | kModeNoWrite), kFileOk);
  EXPECT_EQ(writer.Open("C:\\a.txt", kModeOpenExisting | kModeNoRead | kModeShareRead | kModeShareWrite),
            kFileLocked);
}

TEST_F(FakeFileLayer, ReadAndWriteFailuresUseTheSystemText) {
  fake::putFile("C:\\a.txt", "0123456789");
  DiskFile f;
  ASSERT_EQ(f.Open("C:\\a.txt", kModeOpenExisting), kFileOk);
  // Each fault hits a single call, so the write below meets its own error and not a leftover of
  // the read.
  fake::failOn("readFile", "a.txt", plat::kErrorLockViolation, 1);
  char buffer[4];
  EXPECT_FALSE(f.Read(buffer, 4));
  EXPECT_EQ(f.failureText, SystemErrorText(plat::kErrorLockViolation));
  fake::failOn("writeFile", "a.txt", plat::kErrorDiskFull, 1);
  EXPECT_FALSE(f.Write("abcd", 4));
  EXPECT_EQ(f.failureText, SystemErrorText(plat::kErrorDiskFull));
}

TEST_F(FakeFileLayer, WholeFileFailures) {
  fake::putFile("C:\\a.txt", "0123456789");
  fake::failOn("readFile", "a.txt", plat::kErrorLockViolation, 1);
  // A failed read must empty the caller's string, or old text could pass for the file's content.
  std::string text = "stale";
  EXPECT_EQ(ReadWholeFile("C:\\a.txt", text), kFileReadFailed);
  EXPECT_EQ(text, "");
  fake::failOn("writeFile", "b.txt", plat::kErrorDiskFull, 1);
  EXPECT_EQ(WriteWholeFile("C:\\b.txt", std::string("data")), kFileWriteFailed);
  std::string name;
  // SGT is part of the temporary file's name, so this fails the write after the file was created.
  // The name is handed back even so.
  fake::failOn("writeFile", "SGT", plat::kErrorDiskFull, 1);
  EXPECT_FALSE(WriteTempFile("data", 4, name));
  EXPECT_FALSE(name.empty());
  fake::failOn("getTempFileName", "", plat::kErrorPathNotFound);
  EXPECT_FALSE(WriteTempFile("data", 4, name));
}

// A whole-file write over an earlier file (a reinstallation's Uninstall.DAT)
// goes through a copy beside it: whatever fails, the earlier file keeps
// every byte and no copy is left; a new file that could not be written is
// not left half made.
struct WholeFileFault {
  // Each row names a fault, says whether an earlier file exists, and gives the expected result;
  // inject runs once the files are in place, so that it strikes WriteWholeFile and not the
  // preparation.
  const char* name;
  bool earlierFile;
  void (*inject)();
  FileError result;
};
// Faults on SGT paths hit the copy, and those on Uninstall.DAT hit a new file, which is written
// directly under its own name. The space limits of 0 and 5 bytes stop the write before its first
// byte and partway through.
const WholeFileFault kWholeFileFaults[] = {
    {"no fault over an earlier file", true, [] {}, kFileOk},
    {"no fault, new file", false, [] {}, kFileOk},
    {"disk full at once", true, [] { fake::runOutOfSpaceAfter('C', 0); }, kFileWriteFailed},
    {"disk full midway", true, [] { fake::runOutOfSpaceAfter('C', 5); }, kFileWriteFailed},
    {"disk full, new file", false, [] { fake::runOutOfSpaceAfter('C', 5); }, kFileWriteFailed},
    {"I/O error on the copy", true, [] { fake::failOn("writeFile", "C:\\Data\\SGT", 1117); }, kFileWriteFailed},
    {"I/O error, new file", false, [] { fake::failOn("writeFile", "C:\\Data\\Uninstall.DAT", 1117); },
     kFileWriteFailed},
    {"copy cannot be made", true,
     [] { fake::failOn("createFile", "C:\\Data\\SGT", plat::kErrorAccessDenied); }, kFileAccessDenied},
    {"sync fails", true, [] { fake::failOn("flushFileBuffers", "SGT", 1117); }, kFileWriteFailed},
    {"rename fails", true, [] { fake::failOn("moveFileEx", "SGT", plat::kErrorDiskFull); }, kFileWriteFailed},
};

TEST_F(FakeFileLayer, WholeFileWriteNeverDamagesAnEarlierFile) {
  const std::string earlier = "the earlier installation's list\r\n";
  // 300 bytes differ from the earlier text in both length and content, so a partly replaced file
  // cannot match either.
  const std::string next(300, 'n');
  for (const WholeFileFault& c : kWholeFileFaults) {
    fake::reset();
    fake::makeFolder("C:\\Data");
    if (c.earlierFile) fake::putFile("C:\\Data\\Uninstall.DAT", earlier);
    c.inject();
    EXPECT_EQ(WriteWholeFile("C:\\Data\\Uninstall.DAT", next), c.result) << c.name;
    // The faults are lifted before checking, so that the checks see the plain state of the disk;
    // -1 removes the space limit.
    fake::clearFailures();
    fake::runOutOfSpaceAfter('C', -1);
    const std::string expected = c.result == kFileOk ? next : c.earlierFile ? earlier : "";
    EXPECT_EQ(fake::fileContent("C:\\Data\\Uninstall.DAT"), expected) << c.name;
    // A missing file and an empty one both read as "", so existence is checked separately.
    EXPECT_EQ(fake::exists("C:\\Data\\Uninstall.DAT"), c.earlierFile || c.result == kFileOk) << c.name;
    EXPECT_EQ(fake::listTree("C:\\Data").find("SGT"), std::string::npos) << c.name << "\n" << fake::listTree("C:\\Data");
    // A handle left open on a failure path would keep the file locked for later callers.
    EXPECT_EQ(fake::openHandleCount(), 0u) << c.name;
  }
}

TEST_F(FakeFileLayer, SetLastWriteTimeConvertsLocalTime) {
  // Local time is one hour ahead of UTC, so 12:00 must be stored as 11:00.
  fake::machine().utcOffsetMinutes = 60;
  fake::putFile("C:\\a.txt", "x");
  DateTime local;
  SetDate(local, 6, 1, 2022);
  local.hour = 12;
  local.minute = 0;
  local.second = 0;
  ASSERT_TRUE(SetFileLastWriteTime("C:\\a.txt", local));
  DiskFile f;
  ASSERT_EQ(f.Open("C:\\a.txt", kModeReadShared), kFileOk);
  plat::FileTime written;
  ASSERT_TRUE(plat::getFileTime(f.handle, nullptr, nullptr, &written));
  DateTime utc = DateTimeFromFileTicks(written.ticks);
  EXPECT_EQ(utc.hour, 11);
  // The listing gives it back in local time.
  FileFinder finder;
  FoundFile found;
  ASSERT_TRUE(finder.FindFirst("C:\\a.txt", found));
  EXPECT_EQ(found.lastWriteTime.hour, 12);
  EXPECT_EQ(found.lastWriteTime.day, 1);
}

TEST_F(FakeFileLayer, CaseOnlyRenameTakesTheNewSpelling) {
  fake::putFile("C:\\App\\a.txt", "keep");
  // Both names mean the same file on Windows, so the target must not be taken for another file
  // that is in the way or has to be removed first.
  EXPECT_TRUE(RenameFile("C:\\App\\a.txt", 0, "C:\\App\\A.TXT"));
  EXPECT_EQ(fake::listTree("C:\\App"), "C:\\App\\A.TXT 4");
}

// --- Restart operations -----------------------------------------------------------

std::string wininit() { return fake::fileContent("C:\\Windows\\wininit.ini"); }

TEST_F(FakeFileLayer, RestartDeletionWithoutMoveFileExNeedsWininit) {
  fake::setFunctionMissing("MoveFileExA");
  fake::putFile("C:\\a.txt", "x");
  EXPECT_FALSE(RemoveFile("C:\\a.txt", kRemoveAtRestart));
  // wininit.ini is only of use where wininit.exe exists to carry it out. Without it the request
  // fails and no ini file is created.
  EXPECT_EQ(plat::getLastError(), plat::kErrorCallNotImplemented);
  EXPECT_FALSE(fake::exists("C:\\Windows\\wininit.ini"));

  fake::putFile("C:\\Windows\\wininit.exe", "");
  EXPECT_TRUE(RemoveFile("C:\\a.txt", kRemoveAtRestart));
  // Lines read target=source, and the target NUL means deletion. The file itself stays until the
  // restart.
  EXPECT_EQ(wininit(), "\r\n[rename]\r\nNUL=C:\\a.txt");
  EXPECT_TRUE(fake::exists("C:\\a.txt"));
}

TEST_F(FakeFileLayer, FailedMoveFileExKeepsItsError) {
  fake::putFile("C:\\a.txt", "x");
  fake::putFile("C:\\b.txt", "x");
  // There is no wininit.exe here, so the fallback is not available, and the caller must get the
  // error of MoveFileEx itself.
  fake::failOn("moveFileEx", "", plat::kErrorAccessDenied);
  EXPECT_FALSE(RenameFile("C:\\a.txt", kRenameAtRestart, "C:\\c.txt"));
  EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
  EXPECT_FALSE(RemoveFile("C:\\b.txt", kRemoveAtRestart));
  EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
}

TEST_F(FakeFileLayer, RestartRenameFallsBackToWininit) {
  fake::putFile("C:\\Windows\\wininit.exe", "");
  fake::putFile("C:\\Windows\\wininit.ini", "[boot]\r\nx=1\r\n[RENAME]\r\nNUL=C:\\old.txt\r\n");
  fake::putFile("C:\\Temp\\new.tmp", "new");
  fake::failOn("moveFileEx", "", plat::kErrorAccessDenied);
  EXPECT_TRUE(RenameFile("C:\\Temp\\new.tmp", kRenameAtRestart, "C:\\App\\b.txt"));
  // Success through wininit.ini still leaves kErrorBusy as the last error, unlike the plain
  // failure in the test above.
  EXPECT_EQ(plat::getLastError(), plat::kErrorBusy);
  // The new line goes directly under the existing header, whatever its case, and ahead of older
  // entries; other sections are kept as they were.
  EXPECT_EQ(wininit(), "[boot]\r\nx=1\r\n[RENAME]\r\nC:\\App\\b.txt=C:\\Temp\\new.tmp\r\nNUL=C:\\old.txt\r\n");
}

TEST_F(FakeFileLayer, OldWindowsGoesStraightToWininit) {
  // Platform 1 is the Windows 95 family. The fake's MoveFileEx would work, so the empty pending
  // list shows that it was not tried, and here no wininit.exe is needed.
  fake::machine().os.platformId = 1;
  fake::putFile("C:\\a.txt", "x");
  EXPECT_TRUE(RemoveFile("C:\\a.txt", kRemoveAtRestart));
  EXPECT_TRUE(fake::pendingRenames().empty());
  EXPECT_EQ(wininit(), "\r\n[rename]\r\nNUL=C:\\a.txt");
}

// Without a working MoveFileExA the earlier file steps aside and comes
// back when the new one cannot take its place.
TEST_F(FakeFileLayer, MoveOverWithoutMoveFileExStepsAside) {
  fake::setFunctionMissing("MoveFileExA");
  fake::putFile("C:\\App\\new.tmp", "new");
  fake::putFile("C:\\App\\b.txt", "old");
  EXPECT_TRUE(MoveOverFile("C:\\App\\new.tmp", "C:\\App\\b.txt"));
  // A single entry is left, so the file that stepped aside was removed after the move.
  EXPECT_EQ(fake::listTree("C:\\App"), "C:\\App\\b.txt 3");
  EXPECT_EQ(fake::fileContent("C:\\App\\b.txt"), "new");

  fake::putFile("C:\\App\\new.tmp", "newer");
  // Only moves of new.tmp fail; b.txt can still step aside and come back.
  fake::failOn("moveFile", "C:\\App\\new.tmp", plat::kErrorDiskFull);
  EXPECT_FALSE(MoveOverFile("C:\\App\\new.tmp", "C:\\App\\b.txt"));
  // Putting b.txt back takes another system call, which must not replace the error of the failed
  // move.
  EXPECT_EQ(plat::getLastError(), plat::kErrorDiskFull);
  EXPECT_EQ(fake::listTree("C:\\App"), "C:\\App\\b.txt 3\nC:\\App\\new.tmp 5");
  EXPECT_EQ(fake::fileContent("C:\\App\\b.txt"), "new");
}

TEST_F(FakeFileLayer, RestartRenameUsesMoveFileExReplacing) {
  fake::putFile("C:\\a.tmp", "x");
  EXPECT_TRUE(RenameFile("C:\\a.tmp", kRenameAtRestart, "C:\\b.txt"));
  ASSERT_EQ(fake::pendingRenames().size(), 1u);
  // Without the replace flag the rename at restart would fail if b.txt exists by then.
  EXPECT_TRUE(fake::pendingRenames()[0].replace);
}

TEST_F(FakeFileLayer, RecycleBin) {
  fake::putFile("C:\\a.txt", "x");
  EXPECT_TRUE(RemoveFile("C:\\a.txt", kRemoveToRecycleBin));
  ASSERT_EQ(fake::recycledPaths().size(), 1u);
  EXPECT_EQ(fake::recycledPaths()[0], "C:\\a.txt");
  EXPECT_FALSE(fake::exists("C:\\a.txt"));
}

TEST_F(FakeFileLayer, DeleteFolderTreeSchedulesHeldFiles) {
  fake::putFile("C:\\App\\held.dll", "x");
  fake::putFile("C:\\App\\a.txt", "x");
  plat::Handle other = fake::holdOpen("C:\\App\\held.dll", 0);
  // The held file keeps the folder from being removed, so the result is false although held.dll
  // has been scheduled.
  EXPECT_FALSE(DeleteFolderTree("C:\\App", kRemoveRestartIfBusy));  // the folder itself stays
  EXPECT_FALSE(fake::exists("C:\\App\\a.txt"));
  // Just the one operation: a.txt was deleted at once, and the folder is not scheduled.
  ASSERT_EQ(fake::pendingRenames().size(), 1u);
  fake::release(other);
}

// --- The wininit.ini text ------------------------------------------------------------

struct RenameLineCase {
  const char* before;
  const char* after;
};
const RenameLineCase kRenameLines[] = {
    {"", "\r\n[rename]\r\nK=V"},
    {"[boot]", "[boot]\r\n[rename]\r\nK=V"},
    {"[boot]\r\n", "[boot]\r\n[rename]\r\nK=V"},
    {"[boot]\n", "[boot]\n[rename]\r\nK=V"},
    {"[rename]\r\nA=B", "[rename]\r\nK=V\r\nA=B"},
    {"[Rename]", "[Rename]\r\nK=V"},
    {"x\r\n[rEnAmE]\r\n", "x\r\n[rEnAmE]\r\nK=V\r\n"},
};

TEST(WininitText, AddRenameLine) {
  for (const RenameLineCase& c : kRenameLines) {
    std::string text = c.before;
    AddRenameLine(text, "K", "V");
    EXPECT_EQ(text, c.after) << "before: " << c.before;
  }
}

TEST_F(FakeFileLayer, WininitRefusesBlankParts) {
  EXPECT_FALSE(AddWininitRename("", "C:\\a"));
  // A part of only spaces counts as blank, and the refusal comes before the file is created.
  EXPECT_FALSE(AddWininitRename("NUL", " "));
  EXPECT_FALSE(fake::exists("C:\\Windows\\wininit.ini"));
  // wininit.exe is absent and this still succeeds, so looking for it is up to the callers, as
  // RemoveFile does.
  EXPECT_TRUE(AddWininitRename("NUL", "C:\\a"));
  EXPECT_TRUE(AddWininitRename("NUL", "C:\\b"));
  // Repeated NUL targets are kept as separate lines, the latest first, because each one deletes a
  // different file.
  EXPECT_EQ(wininit(), "\r\n[rename]\r\nNUL=C:\\b\r\nNUL=C:\\a");
}

// --- Temporary files -------------------------------------------------------------------

TEST_F(FakeFileLayer, MakeTempFileKeepsTheCreatedNameWhenRenamingFails) {
  // The system creates the file as .tmp and a rename then gives it the wanted extension. When that
  // fails, the name returned must be the one that exists.
  fake::failOn("moveFile", "", plat::kErrorAccessDenied);
  std::string name = MakeTempFile("", "bat");
  EXPECT_TRUE(EqualsIgnoringCase(name.substr(name.size() - 4), ".tmp")) << name;
  EXPECT_TRUE(fake::exists(name));
}

TEST_F(FakeFileLayer, MakeTempFileFallsBackToTheTemporaryFolder) {
  std::string name = MakeTempFile("C:\\Missing", "");
  EXPECT_TRUE(EqualsIgnoringCase(FolderPart(name), "C:\\Temp")) << name;
}

TEST_F(FakeFileLayer, TemporaryFolderHasOneTrailingBackslash) {
  // Callers can append a file name directly, so a missing backslash is added and extra ones are
  // cut. With no path from the system, a fixed folder is used.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Temp\\", "C:\\Temp\\"}, {"C:\\Temp", "C:\\Temp\\"}, {"C:\\Temp\\\\", "C:\\Temp\\"}, {"", "c:\\temp\\"}};
  for (const auto& c : cases) {
    fake::machine().tempPath = c.first;
    EXPECT_EQ(TemporaryFolder(), c.second) << c.first;
  }
}

// --- Drives ---------------------------------------------------------------------------

TEST_F(FakeFileLayer, DriveTypeBits) {
  // Bit 0x01 is common to the known types and 0x04 marks removable media, so a CD-ROM at 0x0D
  // (0x08 + 0x04 + 0x01) counts as removable and a fixed disk at 0x03 does not. An unknown type
  // gives 0, the same as a missing drive.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {plat::kDriveRemovable, 0x05}, {plat::kDriveFixed, 0x03}, {plat::kDriveRemote, 0x21},
      {plat::kDriveCdrom, 0x0D},     {plat::kDriveRamdisk, 0x11}, {plat::kDriveUnknown, 0}};
  for (const auto& c : cases) {
    fake::Drive d;
    d.type = c.first;
    fake::setDrive('E', d);
    EXPECT_EQ(DriveTypeBits('E'), c.second) << c.first;
    EXPECT_EQ(DriveTypeBits('e'), c.second) << c.first;
    EXPECT_EQ(IsRemovableMedia('E'), (c.second & 0x04) != 0);
  }
  EXPECT_FALSE(DriveExists('Q'));
  EXPECT_EQ(DriveTypeBits('Q'), 0u);
  EXPECT_TRUE(DriveExists('c'));
}

TEST_F(FakeFileLayer, DiskSpaceFromEitherCall) {
  std::int64_t freeBytes = 0, totalBytes = 0;
  ASSERT_TRUE(DiskSpace('C', freeBytes, totalBytes));
  // 50 << 30 is 53687091200 bytes, beyond 32 bits, so a size cut short would show.
  EXPECT_EQ(freeBytes, std::int64_t{50} << 30);
  EXPECT_EQ(totalBytes, std::int64_t{100} << 30);
  EXPECT_EQ(ClusterSize('C'), 4096);

  // Without the extended call the cluster counts give the same sizes.
  fake::setFunctionMissing("GetDiskFreeSpaceExA");
  // Cleared so that the results of the first call cannot pass for those of the second.
  freeBytes = totalBytes = 0;
  ASSERT_TRUE(DiskSpace('C', freeBytes, totalBytes));
  EXPECT_EQ(freeBytes, std::int64_t{50} << 30);
  EXPECT_EQ(totalBytes, std::int64_t{100} << 30);
  fake::setFunctionMissing("GetDiskFreeSpaceExA", false);

  // Call not implemented means the extended function is only a stub, so the cluster counts are
  // used. Another error, such as a drive that is not ready, is final and gives -1, as do a missing
  // drive and a character that is no letter. Zero would mean a full disk.
  fake::failOn("getDiskFreeSpaceEx", "", plat::kErrorCallNotImplemented, 1);
  EXPECT_EQ(FreeSpace('C'), std::int64_t{50} << 30);
  fake::failOn("getDiskFreeSpaceEx", "", plat::kErrorNotReady, 1);
  EXPECT_EQ(FreeSpace('C'), -1);
  EXPECT_EQ(FreeSpace('Q'), -1);
  EXPECT_EQ(FreeSpace('#'), -1);
}

TEST_F(FakeFileLayer, SystemErrorTextOfZeroIsEmpty) {
  EXPECT_EQ(SystemErrorText(0), "");
  EXPECT_FALSE(SystemErrorText(plat::kErrorFileNotFound).empty());
}

TEST_F(FakeFileLayer, ExecutableFolderAndName) {
  // Folders come without a trailing backslash here, unlike TemporaryFolder, so callers must add
  // one before a file name.
  EXPECT_EQ(ExecutableFolder(), "C:\\Setup");
  EXPECT_EQ(ExecutableName(), "setup.exe");
  EXPECT_EQ(WindowsFolder(), "C:\\Windows");
  EXPECT_EQ(CurrentDirectory(), "C:\\Setup");
}

}  // namespace
