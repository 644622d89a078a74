// The fake file system behaves like Windows where the installer relies on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "platform/system.h"

using namespace plat;

namespace {

// Drives the fake's file, search, drive, profile, version and time calls through the plat
// functions and compares results and last-error codes with what Windows gives. A test sets the
// machine up with fake:: calls such as putFile and setDrive, acts through plat, and reads the
// outcome back through either side. Tables of cases carry a name or pattern that a failing check
// prints. The machine is reset before each test, but the cases of one table share a disk, so
// handles have to be closed before a later case opens the same file.
Handle open(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t creation) {
  return createFile(path, access, share, creation, kAttrNormal);
}

// Reads once into a 4096-byte buffer and cuts it to the count returned, so a longer file would
// come back shortened.
std::string readAll(Handle h) {
  std::string out(4096, '\0');
  std::uint32_t n = 0;
  EXPECT_TRUE(readFile(h, &out[0], static_cast<std::uint32_t>(out.size()), &n));
  out.resize(n);
  return out;
}

// One attempt to open a file. A nonzero error is the last error expected beside an invalid handle.
struct OpenCase {
  const char* name;
  const char* path;
  std::uint32_t access, creation;
  std::uint32_t error;  // 0 = success
};

TEST(FakeFiles, CreateFileGivesWindowsErrors) {
  fake::putFile("C:\\Data\\old.txt", "old");
  fake::putFile("C:\\Data\\locked.txt", "ro");
  // Read-only refuses both opening for writing and emptying through kCreateAlways, even when only
  // read access is asked for; plain reading still works.
  ASSERT_TRUE(setFileAttributes("C:\\Data\\locked.txt", kAttrReadOnly));
  const OpenCase cases[] = {
      {"new file", "C:\\Data\\new.txt", kGenericWrite, kCreateNew, 0},
      {"create new on existing", "C:\\Data\\old.txt", kGenericWrite, kCreateNew, kErrorFileExists},
      {"open missing", "C:\\Data\\missing.txt", kGenericRead, kOpenExisting, kErrorFileNotFound},
      {"missing folder", "C:\\Nope\\x.txt", kGenericWrite, kCreateAlways, kErrorPathNotFound},
      {"missing drive", "Q:\\x.txt", kGenericWrite, kCreateAlways, kErrorPathNotFound},
      {"folder as file", "C:\\Data", kGenericRead, kOpenExisting, kErrorAccessDenied},
      {"write read-only", "C:\\Data\\locked.txt", kGenericWrite, kOpenExisting, kErrorAccessDenied},
      {"truncate read-only", "C:\\Data\\locked.txt", kGenericRead, kCreateAlways, kErrorAccessDenied},
      {"read read-only", "C:\\Data\\locked.txt", kGenericRead, kOpenExisting, 0},
      {"bad character", "C:\\Data\\a?b.txt", kGenericWrite, kCreateAlways, kErrorInvalidName},
      {"truncate needs write", "C:\\Data\\old.txt", kGenericRead, kTruncateExisting, kErrorInvalidParameter},
  };
  for (const OpenCase& c : cases) {
    // A value that no case expects, so a failing open that forgets to set the last error is
    // noticed.
    setLastError(12345);
    Handle h = open(c.path, c.access, 0, c.creation);
    if (c.error == 0) {
      EXPECT_NE(h, kInvalidHandle) << c.name;
      closeHandle(h);
    } else {
      EXPECT_EQ(h, kInvalidHandle) << c.name;
      EXPECT_EQ(getLastError(), c.error) << c.name;
    }
  }
}

// Both modes succeed whether or not the file exists, so the last error is what tells the caller:
// kErrorAlreadyExists for a file that was there, 0 for one just made.
TEST(FakeFiles, CreateAlwaysAndOpenAlwaysReportExistingFile) {
  fake::putFile("C:\\a.txt", "x");
  Handle h = open("C:\\a.txt", kGenericWrite, 0, kCreateAlways);
  EXPECT_EQ(getLastError(), kErrorAlreadyExists);
  closeHandle(h);
  EXPECT_EQ(fake::fileContent("C:\\a.txt"), "");
  h = open("C:\\b.txt", kGenericWrite, 0, kOpenAlways);
  EXPECT_EQ(getLastError(), 0u);
  closeHandle(h);
}

TEST(FakeFiles, NamesIgnoreLetterCaseAndAcceptSlashes) {
  fake::putFile("C:\\Program Files\\App\\Read Me.TXT", "hello");
  Handle h = open("c:/program files/APP/read me.txt", kGenericRead, kShareRead, kOpenExisting);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(readAll(h), "hello");
  closeHandle(h);
  EXPECT_NE(getFileAttributes("C:\\PROGRAM FILES\\app\\READ ME.txt"), kInvalidAttributes);
  // The name keeps the letter case it was created with.
  FindData d;
  Handle s = findFirstFile("c:\\program files\\app\\*", &d);
  ASSERT_NE(s, kInvalidHandle);
  // findFirstFile already delivers the first entry, so it is stored before the loop asks for the
  // next one.
  std::vector<std::string> names{d.name};
  while (findNextFile(s, &d)) names.push_back(d.name);
  findClose(s);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Read Me.TXT"}));
}

TEST(FakeFiles, RelativeNamesUseTheCurrentFolder) {
  ASSERT_TRUE(createDirectory("C:\\Work"));
  ASSERT_TRUE(setCurrentDirectory("c:\\work"));
  // Leaves out the drive letter and compares the rest, which keeps the spelling passed to
  // setCurrentDirectory, "work", and not the folder's own "Work".
  EXPECT_EQ(getCurrentDirectory().substr(1), ":\\work");
  Handle h = open("notes.txt", kGenericWrite, 0, kCreateNew);
  ASSERT_NE(h, kInvalidHandle);
  closeHandle(h);
  EXPECT_TRUE(fake::exists("C:\\Work\\notes.txt"));
  EXPECT_EQ(getFullPathName("..\\x\\.\\y.txt"), "C:\\x\\y.txt");
  ASSERT_TRUE(setCurrentDirectory("C:\\"));
  EXPECT_EQ(getCurrentDirectory(), "C:\\");
  EXPECT_FALSE(setCurrentDirectory("C:\\Missing"));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
}

// Two opens of one file, the second made while the first handle is still held; conflict says
// whether the second must be refused.
struct ShareCase {
  const char* name;
  std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
  bool conflict;
};

TEST(FakeFiles, SharingModesBetweenHandles) {
  const std::uint32_t R = kGenericRead, W = kGenericWrite, SR = kShareRead, SW = kShareWrite;
  // Sharing is checked both ways: the first handle's share must allow the second's access, and the
  // second's share must allow the first's access. In "writer must let the first reader read", the
  // first allows writing, but the second shares only writing while a reader is there, so it fails.
  // An open that asks for no access conflicts with nobody.
  const ShareCase cases[] = {
      {"exclusive reader blocks reader", R, 0, R, SR | SW, true},
      {"shared readers", R, SR, R, SR, false},
      {"reader sharing read blocks writer", R, SR, W, SR | SW, true},
      {"writer must let the first reader read", R, SR | SW, W, SW, true},
      {"all shared", R | W, SR | SW, R | W, SR | SW, false},
      {"second must share what the first does", W, SR | SW, R, SR, true},
      {"no-access open only needs sharing for others", R | W, SR | SW, 0, SR | SW, false},
      {"no-access open passes an exclusive holder", R | W, 0, 0, SR | SW, false},
  };
  fake::putFile("C:\\s.bin", "data");
  for (const ShareCase& c : cases) {
    Handle a = open("C:\\s.bin", c.firstAccess, c.firstShare, kOpenExisting);
    ASSERT_NE(a, kInvalidHandle) << c.name;
    Handle b = open("C:\\s.bin", c.secondAccess, c.secondShare, kOpenExisting);
    if (c.conflict) {
      EXPECT_EQ(b, kInvalidHandle) << c.name;
      EXPECT_EQ(getLastError(), kErrorSharingViolation) << c.name;
      if (b != kInvalidHandle) closeHandle(b);
    } else {
      EXPECT_NE(b, kInvalidHandle) << c.name;
      closeHandle(b);
    }
    // Both handles have to go before the next case, or they would take part in its sharing check.
    closeHandle(a);
  }
  // A refused open must not leave a handle behind either.
  EXPECT_EQ(fake::openHandleCount(), 0u);
}

TEST(FakeFiles, AnotherProcessHoldingAFile) {
  fake::putFile("C:\\app.exe", "MZ");
  // Share 0 lets nobody else in, so opening, deleting and renaming all fail with the same sharing
  // error until the holder releases the file.
  Handle held = fake::holdOpen("C:\\app.exe", 0);
  EXPECT_EQ(open("C:\\app.exe", kGenericRead, kShareRead | kShareWrite, kOpenExisting), kInvalidHandle);
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  EXPECT_FALSE(deleteFile("C:\\app.exe"));
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  EXPECT_FALSE(moveFile("C:\\app.exe", "C:\\app.old"));
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  fake::release(held);
  EXPECT_TRUE(deleteFile("C:\\app.exe"));
}

TEST(FakeFiles, ReadWriteSeekAndSize) {
  Handle h = open("C:\\f.bin", kGenericRead | kGenericWrite, 0, kCreateAlways);
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t n = 0;
  ASSERT_TRUE(writeFile(h, "abcdef", 6, &n));
  EXPECT_EQ(n, 6u);
  std::int64_t pos = -1;
  // Position 10 lies past the 6 bytes written. The next write extends the file to 11 bytes:
  // abcdef, zeros at 6 to 9, and Z at 10.
  ASSERT_TRUE(setFilePointer(h, 10, kFileBegin, &pos));
  ASSERT_TRUE(writeFile(h, "Z", 1, &n));  // the gap fills with zeros
  std::uint64_t size = 0;
  ASSERT_TRUE(getFileSize(h, &size));
  EXPECT_EQ(size, 11u);
  // Three back from the end at 11 is 8, so the read below asks for 8 bytes and gets the 3 at
  // positions 8, 9 and 10.
  ASSERT_TRUE(setFilePointer(h, -3, kFileEnd, &pos));
  EXPECT_EQ(pos, 8);
  char buf[8] = {0};
  ASSERT_TRUE(readFile(h, buf, 8, &n));
  EXPECT_EQ(n, 3u);  // short read at the end is not an error
  // The read left the pointer at 11; going back 100 would land before the start of the file, which
  // is refused.
  EXPECT_FALSE(setFilePointer(h, -100, kFileCurrent, &pos));
  ASSERT_TRUE(setFilePointer(h, 4, kFileBegin, nullptr));
  // Cuts the file at the pointer and not at the last byte written: with the pointer at 4, only
  // abcd remains.
  ASSERT_TRUE(setEndOfFile(h));
  closeHandle(h);
  EXPECT_EQ(fake::fileContent("C:\\f.bin"), "abcd");
  EXPECT_FALSE(closeHandle(h));
  EXPECT_EQ(getLastError(), kErrorInvalidHandle);
}

TEST(FakeFiles, HandlesEnforceTheirAccess) {
  fake::putFile("C:\\f.txt", "text");
  Handle r = open("C:\\f.txt", kGenericRead, kShareRead, kOpenExisting);
  std::uint32_t n = 0;
  EXPECT_FALSE(writeFile(r, "x", 1, &n));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  // Changing a file's times needs write access as well, so the handle opened for reading is
  // refused.
  FileTime t{1};
  EXPECT_FALSE(setFileTime(r, nullptr, nullptr, &t));
  closeHandle(r);
  // Share 0 is granted here because r has been closed; a reader still holding the file would make
  // this open fail.
  Handle w = open("C:\\f.txt", kGenericWrite, 0, kOpenExisting);
  char c;
  EXPECT_FALSE(readFile(w, &c, 1, &n));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  closeHandle(w);
}

TEST(FakeFiles, TimesFollowTheClockAndSetFileTime) {
  // Moves the clock before creating the file, so its time has to come from the current clock and
  // not from the moment the machine was set up.
  fake::advanceClock(5000);
  Handle h = open("C:\\t.txt", kGenericWrite, 0, kCreateNew);
  FileTime c, a, w;
  ASSERT_TRUE(getFileTime(h, &c, &a, &w));
  EXPECT_EQ(w, fake::now());
  // A different last-write time lets the checks at the end tell it from the creation time.
  FileTime later{fake::now().ticks + 123};
  // A null pointer leaves that time as it is, so the creation time must still equal c afterwards.
  ASSERT_TRUE(setFileTime(h, nullptr, nullptr, &later));
  closeHandle(h);
  FindData d;
  Handle s = findFirstFile("C:\\t.txt", &d);
  ASSERT_NE(s, kInvalidHandle);
  findClose(s);
  EXPECT_EQ(d.lastWriteTime, later);
  EXPECT_EQ(d.creationTime, c);
}

TEST(FakeFiles, AttributesAndDeleting) {
  fake::putFile("C:\\ro.txt", "x");
  EXPECT_EQ(getFileAttributes("C:\\ro.txt"), kAttrArchive);
  // The new set replaces the old one as a whole: the archive bit that putFile gave the file is
  // gone.
  ASSERT_TRUE(setFileAttributes("C:\\ro.txt", kAttrReadOnly | kAttrHidden));
  EXPECT_EQ(getFileAttributes("C:\\ro.txt"), kAttrReadOnly | kAttrHidden);
  EXPECT_FALSE(deleteFile("C:\\ro.txt"));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  // Read-only has to be cleared before the file can be deleted.
  ASSERT_TRUE(setFileAttributes("C:\\ro.txt", kAttrNormal));
  EXPECT_EQ(getFileAttributes("C:\\ro.txt"), kAttrNormal);
  EXPECT_TRUE(deleteFile("C:\\ro.txt"));
  EXPECT_EQ(getFileAttributes("C:\\ro.txt"), kInvalidAttributes);
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  // A missing folder on the way gives another error than a missing file in a folder that exists.
  EXPECT_EQ(getFileAttributes("C:\\NoFolder\\ro.txt"), kInvalidAttributes);
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  // Masked, because a folder may carry other attribute bits besides the directory one.
  EXPECT_EQ(getFileAttributes("C:\\Windows") & kAttrDirectory, kAttrDirectory);
  EXPECT_FALSE(deleteFile("C:\\Windows"));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
}

TEST(FakeFiles, FoldersCreateAndRemove) {
  // Only the last part of the name is created; a missing parent is an error, so callers have to
  // build a path level by level.
  EXPECT_FALSE(createDirectory("C:\\A\\B"));
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  ASSERT_TRUE(createDirectory("C:\\A"));
  EXPECT_FALSE(createDirectory("c:\\a"));
  EXPECT_EQ(getLastError(), kErrorAlreadyExists);
  ASSERT_TRUE(createDirectory("C:\\A\\B"));
  // Even an empty file keeps its folder from being removed.
  fake::putFile("C:\\A\\B\\f.txt", "");
  EXPECT_FALSE(removeDirectory("C:\\A\\B"));
  EXPECT_EQ(getLastError(), kErrorDirNotEmpty);
  ASSERT_TRUE(deleteFile("C:\\A\\B\\f.txt"));
  ASSERT_TRUE(setCurrentDirectory("C:\\A\\B"));
  EXPECT_FALSE(removeDirectory("C:\\A\\B"));  // the process has it open
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  // Leaving the folder gives up the process's hold on it, and the removal below then works, with a
  // trailing backslash in the name as well.
  ASSERT_TRUE(setCurrentDirectory("C:\\"));
  EXPECT_TRUE(removeDirectory("C:\\A\\B\\"));
  EXPECT_FALSE(removeDirectory("C:\\A\\B"));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
}

TEST(FakeFiles, MovingAndCopying) {
  fake::putFile("C:\\a.txt", "A");
  fake::putFile("C:\\b.txt", "B");
  // Without the replace flag an existing target stops the move and both files stay. With the flag,
  // b.txt takes over the content of a.txt, and a.txt is gone.
  EXPECT_FALSE(moveFile("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(getLastError(), kErrorAlreadyExists);
  EXPECT_TRUE(moveFileEx("C:\\a.txt", "C:\\b.txt", kMoveFileReplaceExisting));
  EXPECT_EQ(fake::fileContent("C:\\b.txt"), "A");
  EXPECT_FALSE(fake::exists("C:\\a.txt"));
  // A change of letter case only renames.
  EXPECT_TRUE(moveFile("C:\\b.txt", "C:\\B.TXT"));
  // listTree writes a file as its path, a space and its size, so this finds the new spelling with
  // a size of 1 byte.
  EXPECT_NE(fake::listTree("C:\\").find("C:\\B.TXT 1\n"), std::string::npos);
  EXPECT_FALSE(moveFile("C:\\missing.txt", "C:\\x.txt"));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  EXPECT_FALSE(moveFile("C:\\B.TXT", "C:\\NoDir\\x.txt"));
  EXPECT_EQ(getLastError(), kErrorPathNotFound);

  fake::putFile("C:\\Dir\\Sub\\f.txt", "F");
  // Renaming a folder takes everything below it along, here a file two levels down.
  ASSERT_TRUE(moveFile("C:\\Dir", "C:\\Moved"));
  EXPECT_EQ(fake::fileContent("C:\\Moved\\Sub\\f.txt"), "F");

  // The final true means "fail if the target exists", so the first copy works and the same call
  // made again is refused.
  EXPECT_TRUE(copyFile("C:\\B.TXT", "C:\\c.txt", true));
  EXPECT_FALSE(copyFile("C:\\B.TXT", "C:\\c.txt", true));
  EXPECT_EQ(getLastError(), kErrorFileExists);
  EXPECT_EQ(fake::fileContent("C:\\c.txt"), "A");
}

TEST(FakeFiles, MovesAcrossDrivesNeedCopying) {
  fake::Drive d;
  d.type = kDriveRemovable;
  // The standard machine has only drive C:, so E: must be added before anything can move there.
  fake::setDrive('E', d);
  fake::putFile("C:\\a.txt", "A");
  // Without flags moveFileEx may only rename, and a rename cannot leave its drive. moveFile falls
  // back to copying the file over.
  EXPECT_FALSE(moveFileEx("C:\\a.txt", "E:\\a.txt", 0));
  EXPECT_EQ(getLastError(), kErrorNotSameDevice);
  EXPECT_TRUE(moveFile("C:\\a.txt", "E:\\a.txt"));
  EXPECT_EQ(fake::fileContent("E:\\a.txt"), "A");
}

TEST(FakeFiles, DelayedRenamesGoToTheSessionManager) {
  fake::putFile("C:\\old.dll", "1");
  // C:\new.dll does not exist: a delayed move is only written down, and its source is not looked
  // up.
  ASSERT_TRUE(moveFileEx("C:\\new.dll", "C:\\old.dll", kMoveFileDelayUntilReboot | kMoveFileReplaceExisting));
  // An empty target asks for the file to be deleted at the restart.
  ASSERT_TRUE(moveFileEx("C:\\gone.dll", "", kMoveFileDelayUntilReboot));
  auto pending = fake::pendingRenames();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].from, "C:\\new.dll");
  EXPECT_EQ(pending[0].to, "C:\\old.dll");
  EXPECT_TRUE(pending[0].replace);
  EXPECT_EQ(pending[1].from, "C:\\gone.dll");
  EXPECT_EQ(pending[1].to, "");
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                             "PendingFileRenameOperations", &type, &data));
  // Type 7 is REG_MULTI_SZ, a list of texts that each end in a zero, with one more zero after the
  // last.
  EXPECT_EQ(type, 7u);
  // The list holds pairs of source and target. "!" before a target allows replacing it, and an
  // empty target means delete.
  const char expected[] = "\\??\\C:\\new.dll\0!\\??\\C:\\old.dll\0\\??\\C:\\gone.dll\0\0";
  // sizeof also counts the zero that C++ adds to the literal. The data therefore ends in three
  // zeros: the end of the name gone.dll, the empty target, and the end of the list.
  EXPECT_EQ(data, std::string(expected, sizeof expected));  // with the final zero
  EXPECT_EQ(fake::fileContent("C:\\old.dll"), "1");  // nothing happens before the restart

  // The list lives under HKLM, which a user without administrator rights cannot change, so a
  // delayed move is refused.
  fake::machine().admin = false;
  EXPECT_FALSE(moveFileEx("C:\\x", "", kMoveFileDelayUntilReboot));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
}

TEST(FakeFiles, MoveFileExCanBeMissing) {
  fake::setFunctionMissing("MoveFileExA");
  // Starts as true, so the check below shows that the call itself cleared it. The flag tells a
  // function the system lacks from a move that failed.
  bool available = true;
  EXPECT_FALSE(moveFileEx("C:\\a", "", kMoveFileDelayUntilReboot, &available));
  EXPECT_FALSE(available);
  EXPECT_EQ(getLastError(), kErrorCallNotImplemented);
}

// Collects the names a search gives, in the order found. A search that cannot start becomes one
// entry such as "error 2", so a table can hold failures beside names.
std::vector<std::string> listing(const std::string& pattern) {
  std::vector<std::string> names;
  FindData d;
  Handle s = findFirstFile(pattern, &d);
  if (s == kInvalidHandle) return {"error " + std::to_string(getLastError())};
  do names.push_back(d.name);
  while (findNextFile(s, &d));
  // Looked at before findClose, which could change the last error. Any other code would mean the
  // search broke off early.
  EXPECT_EQ(getLastError(), kErrorNoMoreFiles);
  findClose(s);
  return names;
}

struct FindCase {
  const char* pattern;
  std::vector<std::string> names;
};

TEST(FakeFiles, FindFirstFileWildcards) {
  for (const char* f : {"a.txt", "b.TXT", "readme", "data.tar.gz", "ab"}) fake::putFile(std::string("C:\\W\\") + f, "");
  fake::makeFolder("C:\\W\\sub");
  // "*.*" also finds names without a dot, and "*." finds only those. "." and ".." appear in a
  // folder but not in the root of the drive. Error 2 means the folder exists but nothing in it
  // matches; error 3 means the folder itself is missing.
  const FindCase cases[] = {
      {"C:\\W\\*", {".", "..", "a.txt", "ab", "b.TXT", "data.tar.gz", "readme", "sub"}},
      {"C:\\W\\*.*", {".", "..", "a.txt", "ab", "b.TXT", "data.tar.gz", "readme", "sub"}},
      {"C:\\W\\*.txt", {"a.txt", "b.TXT"}},
      {"C:\\W\\?.txt", {"a.txt", "b.TXT"}},
      {"C:\\W\\a?", {"ab"}},
      {"C:\\W\\*.", {".", "..", "ab", "readme", "sub"}},
      {"C:\\W\\*.gz", {"data.tar.gz"}},
      {"c:\\w\\README", {"readme"}},
      {"C:\\W\\*.exe", {"error 2"}},
      {"C:\\Missing\\*", {"error 3"}},
      {"C:\\*", {"Program Files", "ProgramData", "Setup", "Temp", "Users", "W", "Windows"}},
  };
  for (const FindCase& c : cases) EXPECT_EQ(listing(c.pattern), c.names) << c.pattern;
}

// The wildcard rule stated plainly, trying every split: "*" takes any run of
// letters, "?" any one letter, and a name that has ended still matches a
// rest of "?", "*" and "." only; "*" and "*.*" are everything, "." and ".."
// answer only patterns of stars and dots, a final "." asks for no extension.
// Slow on many stars, which is why the fake does not work this way.
bool plainGlob(const char* p, const char* n) {
  if (*p == '\0') return *n == '\0';
  // The star either takes nothing and the pattern moves on, or takes one letter and stays for
  // more. The second way needs a letter to take, which also makes the recursion end.
  if (*p == '*') return plainGlob(p + 1, n) || (*n != '\0' && plainGlob(p, n + 1));
  // The name is used up. "a?" therefore matches "a", because only "?" is left over, while "ab"
  // does not, because a letter still waits.
  if (*n == '\0') return std::string(p).find_first_not_of("?*.") == std::string::npos;
  // Letter case counts here, which is enough because the names and patterns it is given are all in
  // lower case.
  return (*p == '?' || *p == *n) && plainGlob(p + 1, n + 1);
}

bool plainWildcard(std::string p, const std::string& n) {
  if (p == "*" || p == "*.*") return true;
  // "**" and "*." find the two dot entries, but "?" and "a*" do not: the pattern needs a star and
  // nothing besides stars and dots.
  if (n == "." || n == "..") return p == n || (p.find('*') != std::string::npos && p.find_first_not_of("*.") == std::string::npos);
  // "a*." is tried as "a*" on names without a dot, so it finds "ab" but not "a.b". The size test
  // keeps a lone "." out of this step.
  if (p.size() > 1 && p.back() == '.' && p != "..") {
    if (n.find('.') != std::string::npos) return false;
    p.pop_back();
  }
  return plainGlob(p.c_str(), n.c_str());
}

TEST(FakeFiles, FindMatchesEveryShortPatternAsThePlainRuleDoes) {
  // In byte order, the order in which the fake lists a folder.
  const std::vector<std::string> names = {"a", "a.b", "a.b.a", "aab", "ab", "ab.ab", "abba", "b.a", "ba", "bab"};
  for (const std::string& n : names) fake::putFile("C:\\G\\" + n, "");
  std::vector<std::string> patterns = {""};
  // Each round adds one of five characters to every pattern of the length before: 5, 25, 125 and
  // 625 patterns, 780 in all. The 120 of them made only of "a", "b" and "." are skipped below,
  // which leaves 660 searches.
  for (int length = 1; length <= 4; ++length) {
    // Gathered apart, because adding to patterns while the loop walks through it could invalidate
    // the loop's iterators.
    std::vector<std::string> longer;
    for (const std::string& p : patterns)
      if (p.size() + 1 == static_cast<std::size_t>(length))
        for (char c : std::string("ab.?*")) longer.push_back(p + c);
    patterns.insert(patterns.end(), longer.begin(), longer.end());
  }
  for (const std::string& p : patterns) {
    if (p.find_first_of("*?") == std::string::npos) continue;  // names asked without wildcards are compared whole
    std::vector<std::string> expected;
    // The dot entries come ahead of the names, as the fake lists them; the comparison depends on
    // order.
    for (const std::string& n : {std::string("."), std::string("..")})
      if (plainWildcard(p, n)) expected.push_back(n);
    for (const std::string& n : names)
      if (plainWildcard(p, n)) expected.push_back(n);
    // The form in which listing reports a search that found nothing.
    if (expected.empty()) expected = {"error 2"};
    EXPECT_EQ(listing("C:\\G\\" + p), expected) << p;
  }
}

// A run of stars in front of a letter the name lacks once took the fake
// longer than any fuzzing run lasts; now each star costs one pass.
TEST(FakeFiles, FindWithManyStarsFinishes) {
  // Two names that differ at the end: sixty times "a", and thirty times "a" followed by "s".
  fake::putFile("C:\\S\\" + std::string(60, 'a'), "");
  fake::putFile("C:\\S\\" + std::string(30, 'a') + "s", "");
  const std::string stars(40, '*');
  const FindCase cases[] = {
      {"*s", {std::string(30, 'a') + "s"}},
      {"*b", {"error 2"}},
      {"*?a", {std::string(60, 'a')}},
      {"*a*a*s", {std::string(30, 'a') + "s"}},
  };
  for (const FindCase& c : cases) {
    // Every pattern now begins with 41 stars, which mean the same as one, so the expected names
    // can be read off the short pattern.
    const std::string pattern = stars + c.pattern;
    EXPECT_EQ(listing("C:\\S\\" + pattern), c.names) << c.pattern;
  }
}

TEST(FakeFiles, FindReportsSizesAndAttributes) {
  fake::putFile("C:\\W\\big.bin", std::string(300, 'x'));
  FindData d;
  Handle s = findFirstFile("C:\\W\\big.bin", &d);
  ASSERT_NE(s, kInvalidHandle);
  findClose(s);
  // The size comes as two 32-bit halves; 300 fits in the low one.
  EXPECT_EQ(d.sizeLow, 300u);
  EXPECT_EQ(d.sizeHigh, 0u);
  EXPECT_EQ(d.attributes, kAttrArchive);
}

TEST(FakeFiles, TempFileNames) {
  EXPECT_EQ(getTempPath(), "C:\\Temp\\");
  // Only three letters of the prefix count, so "SGTX" gives SGT. The number 0 asks for a free
  // number to be chosen and for the file to be created; SGT1.tmp then exists, and the next call
  // moves on to SGT2.tmp.
  std::string a = getTempFileName("C:\\Temp", "SGTX", 0);
  std::string b = getTempFileName("C:\\Temp\\", "SGT", 0);
  EXPECT_EQ(a, "C:\\Temp\\SGT1.tmp");
  EXPECT_EQ(b, "C:\\Temp\\SGT2.tmp");
  EXPECT_TRUE(fake::exists(a));
  // A given number is written in hexadecimal as it is, after a prefix that may be shorter than
  // three letters.
  EXPECT_EQ(getTempFileName("C:\\Temp", "ab", 0x1A2B), "C:\\Temp\\ab1A2B.tmp");
  EXPECT_FALSE(fake::exists("C:\\Temp\\ab1A2B.TMP"));  // a given number creates nothing
  EXPECT_EQ(getTempFileName("C:\\NoTemp", "SGT", 0), "");
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  fake::machine().tempPath = "";
  EXPECT_EQ(getTempPath(), "");
}

TEST(FakeFiles, DrivesAndFreeSpace) {
  EXPECT_EQ(getDriveType("C:\\"), kDriveFixed);
  EXPECT_EQ(getDriveType("D:\\"), kDriveNoRootDir);
  // One bit for each drive letter, with A: at bit 0, so C: is bit 2 and D: is bit 3.
  EXPECT_EQ(getLogicalDrives(), 1u << 2);
  fake::Drive cd;
  cd.type = kDriveCdrom;
  cd.totalBytes = 700u << 20;
  cd.sectorsPerCluster = 1;
  cd.bytesPerSector = 2048;
  fake::setDrive('d', cd);
  EXPECT_EQ(getDriveType("D:\\"), kDriveCdrom);
  EXPECT_EQ(getLogicalDrives(), (1u << 2) | (1u << 3));

  std::uint64_t avail = 0, total = 0, free = 0;
  bool available = false;
  ASSERT_TRUE(getDiskFreeSpaceEx("C:\\", &avail, &total, &free, &available));
  EXPECT_TRUE(available);
  EXPECT_EQ(total, 100ull << 30);
  EXPECT_EQ(free, 50ull << 30);
  std::uint32_t s = 0, b = 0, f = 0, t = 0;
  ASSERT_TRUE(getDiskFreeSpace("C:\\", &s, &b, &f, &t));
  EXPECT_EQ(s * b, 4096u);
  // f counts free clusters of 4096 bytes: 50 GB is 13107200 of them. The cast comes before the
  // multiplication because the product does not fit in 32 bits.
  EXPECT_EQ(static_cast<std::uint64_t>(f) * 4096, 50ull << 30);
  EXPECT_FALSE(getDiskFreeSpace("Z:\\", &s, &b, &f, &t));
  fake::setFunctionMissing("GetDiskFreeSpaceExA");
  // The call that worked above now fails and clears available, so a caller can turn to
  // getDiskFreeSpace instead.
  EXPECT_FALSE(getDiskFreeSpaceEx("C:\\", &avail, &total, &free, &available));
  EXPECT_FALSE(available);
}

TEST(FakeFiles, PrivateProfiles) {
  const std::string ini = "C:\\Windows\\wininit.ini";
  EXPECT_EQ(getPrivateProfileString("rename", "NUL", "none", ini), "none");
  ASSERT_TRUE(writePrivateProfileString("rename", "NUL", "C:\\a.txt", ini));
  ASSERT_TRUE(writePrivateProfileString("Other", "k", "1", ini));
  // Section and key names ignore letter case. This line therefore joins [rename], ahead of
  // [Other], and the "nul" written next replaces the value of NUL in its place, keeping the first
  // spelling.
  ASSERT_TRUE(writePrivateProfileString("RENAME", "c:\\b", "c:\\c", ini));
  ASSERT_TRUE(writePrivateProfileString("rename", "nul", "C:\\d.txt", ini));
  EXPECT_EQ(fake::fileContent(ini), "[rename]\r\nNUL=C:\\d.txt\r\nc:\\b=c:\\c\r\n[Other]\r\nk=1\r\n");
  // A file name without a folder is looked for in the Windows folder, so this reads the same file
  // as ini.
  EXPECT_EQ(getPrivateProfileString("Rename", "C:\\B", "", "wininit.ini"), "c:\\c");
  // Blanks around the key and the value drop out, and so does the pair of quotes around the value.
  fake::putFile("C:\\q.ini", "[s]\r\n key = \"quoted value\" \r\n");
  EXPECT_EQ(getPrivateProfileString("s", "key", "", "C:\\q.ini"), "quoted value");
  EXPECT_FALSE(writePrivateProfileString("s", "k", "v", "C:\\NoDir\\x.ini"));
}

TEST(FakeFiles, VersionResources) {
  fake::putFile("C:\\lib.dll", "MZ");
  FileVersion v;
  EXPECT_FALSE(getFileVersion("C:\\lib.dll", &v));
  // Each number packs two 16-bit parts, so these two stand for version 2.3.4.5.
  fake::setFileVersion("C:\\lib.dll", 0x00020003, 0x00040005, {{"CompanyName", "Acme"}});
  ASSERT_TRUE(getFileVersion("c:\\LIB.dll", &v));
  EXPECT_EQ(v.fileVersionMS, 0x00020003u);
  EXPECT_EQ(v.fileVersionLS, 0x00040005u);
  std::string company;
  EXPECT_TRUE(getFileVersionString("C:\\lib.dll", "CompanyName", &company));
  EXPECT_EQ(company, "Acme");
  // The file has version resources, but a text that is not among them still fails.
  EXPECT_FALSE(getFileVersionString("C:\\lib.dll", "FileDescription", &company));
  // Overwriting the file replaces its resources.
  Handle h = createFile("C:\\lib.dll", kGenericWrite, 0, kCreateAlways, kAttrNormal);
  closeHandle(h);
  EXPECT_FALSE(getFileVersion("C:\\lib.dll", &v));
}

TEST(FakeFiles, WowRedirectionOfTheSystemFolder) {
  fake::putFile("C:\\Windows\\System32\\x.dll", "");
  fake::makeFolder("C:\\Windows\\SysWOW64");
  // From here names in System32 lead to SysWOW64. x.dll already exists in the real System32, so
  // the kCreateNew below can succeed only if it is redirected.
  fake::machine().wow64 = true;
  Handle h = createFile("C:\\Windows\\System32\\x.dll", kGenericWrite, 0, kCreateNew, kAttrNormal);
  ASSERT_NE(h, kInvalidHandle);  // lands in SysWOW64
  closeHandle(h);
  EXPECT_TRUE(fake::exists("C:\\Windows\\SysWOW64\\x.dll"));
  std::uintptr_t cookie = 0;
  // The cookie holds the earlier state and has to be handed to the matching revert call.
  ASSERT_TRUE(disableWow64FsRedirection(&cookie));
  // With redirection off, the same name reaches the real System32, where x.dll already is.
  EXPECT_EQ(createFile("C:\\Windows\\System32\\x.dll", kGenericWrite, 0, kCreateNew, kAttrNormal), kInvalidHandle);
  EXPECT_EQ(getLastError(), kErrorFileExists);
  ASSERT_TRUE(revertWow64FsRedirection(cookie));
  EXPECT_EQ(fake::systemCalls(),
            (std::vector<std::string>{"disableWow64FsRedirection", "revertWow64FsRedirection"}));
}

TEST(FakeFiles, TimeConversions) {
  SystemTime st;
  ASSERT_TRUE(fileTimeToSystemTime(fake::now(), &st));
  EXPECT_EQ(st.year, 2024);
  EXPECT_EQ(st.month, 1);
  EXPECT_EQ(st.day, 15);
  EXPECT_EQ(st.dayOfWeek, 1);  // a Monday
  EXPECT_EQ(st.hour, 10);
  FileTime back;
  ASSERT_TRUE(systemTimeToFileTime(st, &back));
  EXPECT_EQ(back, fake::now());
  // 30 February exists in no year, so the conversion must refuse it and not roll over into March.
  st.month = 2;
  st.day = 30;
  EXPECT_FALSE(systemTimeToFileTime(st, &back));
  EXPECT_EQ(getLastError(), kErrorInvalidParameter);
  // 2000 is a leap year although it divides by 100, because it also divides by 400. dayOfWeek
  // still says Monday, which is wrong for this date, and the conversion takes no notice of it.
  st.year = 2000;
  st.day = 29;
  ASSERT_TRUE(systemTimeToFileTime(st, &back));

  // Local time runs 90 minutes ahead, so 10:00 becomes 11:30. A tick is 100 nanoseconds, which
  // makes the difference 54000000000 ticks.
  fake::machine().utcOffsetMinutes = 90;
  FileTime local;
  ASSERT_TRUE(fileTimeToLocalFileTime(fake::now(), &local));
  EXPECT_EQ(local.ticks - fake::now().ticks, 90ull * 60 * 10000000);
  SystemTime lt;
  getLocalTime(&lt);
  EXPECT_EQ(lt.hour, 11);
  EXPECT_EQ(lt.minute, 30);
}

}  // namespace
