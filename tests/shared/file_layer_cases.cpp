// File-layer cases that run on both machines: natively on the fake
// platform and under Wine on the real one. The same expectations on both
// are what tells us that the fake behaves like Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/file_layer.h"
#include "tests/shared/file_fixture.h"

namespace {

// A file or folder (name ending in "\") that a case starts with.
struct Seed {
  const char* name;
  // The text reaches the file through a std::string built from this pointer, so a seed's content
  // ends at its first zero byte and cannot contain one.
  const char* content = "";
  std::uint32_t attributes = 0;  // 0 = leave as created
  bool held = false;             // another program holds it open
};

// The folder of the case that is running. Seeds and checks name files relative to it, and at()
// turns "sub\\x.txt" into a full path below root, so no row depends on where the machine puts its
// scratch folder.
struct Scratch {
  std::string root;
  std::string at(const std::string& name) const { return JoinPath(root, name); }
};

// One row of the table. The seeds are planted in the order listed, so a folder has to come before
// the files in it: {"full\\"} first, then {"full\\a.txt", "x"}. The name ends up in the test's
// name, so it must be unique and may hold only letters, digits and underscores, as googletest
// demands.
struct FileCase {
  const char* name;
  std::vector<Seed> seeds;
  // Gets all it needs from the Scratch argument. An ASSERT inside it ends only this function,
  // which is why it has to return void.
  std::function<void(const Scratch&)> check;
};

// Builds a seed with platform calls, apart from the joining of the path, so that a row's starting
// state does not rest on the DiskFile code it is about to test. The ASSERTs return from this
// function only; the caller has to ask HasFatalFailure to learn that a seed is missing.
void plant(const Scratch& s, const Seed& seed) {
  std::string path = s.at(seed.name);
  // The trailing backslash is what marks a folder. It is taken off before the call, so "sub\\"
  // creates the folder "sub" in the scratch folder.
  if (path.back() == '\\') {
    path.pop_back();
    ASSERT_TRUE(plat::createDirectory(path)) << path;
  } else {
    // Opened without sharing, so nothing else can open the seed until the handle is closed below.
    plat::Handle h = plat::createFile(path, plat::kGenericWrite, 0, plat::kCreateAlways, 0x80);
    ASSERT_NE(h, plat::kInvalidHandle) << path;
    std::string data = seed.content;
    std::uint32_t done = 0;
    // An empty seed needs no write, because creating the file already leaves it with zero length.
    if (!data.empty()) ASSERT_TRUE(plat::writeFile(h, data.data(), static_cast<std::uint32_t>(data.size()), &done));
    // Must come before the file is held: this handle shares nothing, and the other program could
    // not open the file while it is still open.
    plat::closeHandle(h);
  }
  // Set only after the content is written and the handle is closed, so that a read-only seed has
  // its text before writers are shut out. Zero skips the call and leaves what creation gave.
  if (seed.attributes) ASSERT_TRUE(plat::setFileAttributes(path, seed.attributes));
  // The last step, since from here on the file can no longer be opened to fill it.
  if (seed.held) filefixture::HoldOpenElsewhere(path);
}

// Drops the result code, so a file that cannot be read looks the same as an empty one. Where "" is
// expected, another check has to show that the file is there, as the kFileOk before the "none.txt"
// comparison does.
std::string contentOf(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

// Looks for one pair among all that are registered, in whatever order and spelling the machine
// reports them. An empty `to` matches only an entry that deletes.
bool hasPending(const std::string& from, const std::string& to) {
  for (const auto& op : filefixture::PendingAtRestart())
    if (EqualsIgnoringCase(op.first, from) && EqualsIgnoringCase(op.second, to)) return true;
  return false;
}

// Lists one level of a folder, with a backslash after the names of folders so that {"a.txt",
// "sub\\"} shows both kinds. The names are sorted because the order in which a file system lists
// them is not fixed. A folder that cannot be listed gives an empty list, just like an empty one.
std::vector<std::string> listNames(const std::string& folder) {
  std::vector<std::string> names;
  FileFinder finder;
  FoundFile entry;
  // FindFirst already fills in the first entry, so the body has to run once before FindNext is
  // asked for another.
  for (bool more = finder.FindFirst(JoinPath(folder, "*.*"), entry); more; more = finder.FindNext(entry))
    names.push_back(entry.name + (entry.IsFolder() ? "\\" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// Eight bytes, so that a read of ten runs past the end. It stands above the table because the rows
// copy it.
const Seed kEightBytes{"eight.bin", "12345678"};

const FileCase kFileCases[] = {
    // --- Opening -------------------------------------------------------------
    {"OpenMissingFileGives3", {}, [](const Scratch& s) {
       DiskFile f;
       EXPECT_EQ(f.Open(s.at("missing.txt"), kModeReadShared), kFileNotFound);
       EXPECT_EQ(f.failureText, "The file was not found.");
       EXPECT_FALSE(f.IsOpen());
     }},
    {"OpenInMissingFolderGives4", {}, [](const Scratch& s) {
       DiskFile f;
       // This mode can create the file, so it is the missing parent "nowhere" that makes the open
       // fail and not the missing x.txt. That is what separates this code from kFileNotFound.
       EXPECT_EQ(f.Open(s.at("nowhere\\x.txt"), kModeWriteNew), kFileFolderMissing);
       EXPECT_EQ(f.failureText, "The directory does not exist.");
     }},
    {"OpenReadOnlyFileForWritingGives13", {{"ro.txt", "x", plat::kAttrReadOnly}}, [](const Scratch& s) {
       // The skip returns from the check before anything is opened, so the reading half below is
       // not tested on such a machine either.
       if (!filefixture::ReadOnlyIsEnforced()) GTEST_SKIP() << "this machine lets us write to read-only files";
       DiskFile f;
       EXPECT_EQ(f.Open(s.at("ro.txt"), kModeWriteNew), kFileReadOnly);
       EXPECT_EQ(f.failureText, "The file's Read-Only attribute is set.");
       // The same object opens again after a failed open, and the attribute keeps only writers
       // out.
       EXPECT_EQ(f.Open(s.at("ro.txt"), kModeReadShared), kFileOk);
     }},
    {"OpenHeldFileGives5AfterRetries", {{"held.txt", "x", 0, true}}, [](const Scratch& s) {
       DiskFile f;
       // The holder shares nothing, so even an open that wants only to read and lets others in is
       // refused.
       EXPECT_EQ(f.Open(s.at("held.txt"), kModeReadShared), kFileLocked);
       EXPECT_EQ(f.failureText, "The file is locked by another application.");
     }},
    {"OpenEmptyNameGives2", {}, [](const Scratch&) {
       DiskFile f;
       // An empty name is an error in this mode but not in every mode: with kModeTempFile it asks
       // for a new file, as OpenNewTempFile shows.
       EXPECT_EQ(f.Open("", kModeReadShared), kFileInvalidName);
     }},
    {"CreateNewOverExistingGives10", {{"a.txt", "x"}}, [](const Scratch& s) {
       DiskFile f;
       EXPECT_EQ(f.Open(s.at("a.txt"), kModeCreateNew), kFileAlreadyExists);
       EXPECT_EQ(f.Open(s.at("b.txt"), kModeCreateNew), kFileOk);
     }},
    {"OpenOrCreateKeepsContent", {{"a.txt", "abc"}}, [](const Scratch& s) {
       DiskFile f;
       ASSERT_EQ(f.Open(s.at("a.txt"), kModeOpenOrCreate), kFileOk);
       // Still the three bytes of "abc", so opening did not truncate the file.
       EXPECT_EQ(f.Size(), 3);
       // Opened again without a Close in between. The size of 0 below has to belong to new.txt and
       // not to the file that was open before.
       ASSERT_EQ(f.Open(s.at("new.txt"), kModeOpenOrCreate), kFileOk);
       EXPECT_EQ(f.Size(), 0);
     }},
    {"SharedReadersAndExclusiveOpen", {{"a.txt", "abc"}}, [](const Scratch& s) {
       // A reader that lets others read also lets them write; an open
       // that shares nothing is refused while it is open.
       DiskFile reader, writer, exclusive;
       ASSERT_EQ(reader.Open(s.at("a.txt"), kModeReadShared), kFileOk);
       EXPECT_EQ(writer.Open(s.at("a.txt"), kModeUpdateShared), kFileOk);
       EXPECT_EQ(exclusive.Open(s.at("a.txt"), kModeOpenExisting), kFileLocked);
       // Both have to let go before the exclusive open can work; either one left open would still
       // refuse it.
       reader.Close();
       writer.Close();
       EXPECT_EQ(exclusive.Open(s.at("a.txt"), kModeOpenExisting), kFileOk);
     }},
    {"TestOnlyOpenLeavesFileClosed", {{"a.txt", "abc"}}, [](const Scratch& s) {
       DiskFile f;
       EXPECT_EQ(f.Open(s.at("a.txt"), kModeExistsTest), kFileOk);
       EXPECT_FALSE(f.IsOpen());
       DiskFile other;
       // This open tolerates no other handle, so it proves that the test-only open left none
       // behind. IsOpen alone could not show that.
       EXPECT_EQ(other.Open(s.at("a.txt"), kModeOpenExisting), kFileOk);
     }},

    // --- Reading, writing, positions -----------------------------------------
    {"ReadPastEndFails", {kEightBytes}, [](const Scratch& s) {
       DiskFile f;
       ASSERT_EQ(f.Open(s.at("eight.bin"), kModeReadShared), kFileOk);
       char buffer[10];
       // Ten bytes are asked for and eight are there. A short read counts as a failure, so callers
       // need not compare byte counts after a success.
       EXPECT_FALSE(f.Read(buffer, 10));
       EXPECT_EQ(f.failureText, "Read past end of file");
     }},
    {"ReadArgumentsAreChecked", {kEightBytes}, [](const Scratch& s) {
       DiskFile f;
       char buffer[4];
       EXPECT_FALSE(f.Read(buffer, 4));
       EXPECT_EQ(f.failureText, "File not open");
       ASSERT_EQ(f.Open(s.at("eight.bin"), kModeReadShared), kFileOk);
       // A size of zero succeeds even with a null pointer; the pointer matters only once there is
       // something to read, as the read of one byte below shows.
       EXPECT_TRUE(f.Read(nullptr, 0));
       EXPECT_FALSE(f.Read(buffer, -3));
       EXPECT_EQ(f.failureText, "Illegal block size -3");
       EXPECT_FALSE(f.Read(nullptr, 1));
       EXPECT_EQ(f.failureText, "read(NULL)");
       // Opens the same object again to take reading away. The buffer and the size are valid this
       // time, so only the missing access can refuse the read.
       ASSERT_EQ(f.Open(s.at("eight.bin"), kModeOpenExisting | kModeNoRead), kFileOk);
       EXPECT_FALSE(f.Read(buffer, 1));
       EXPECT_EQ(f.failureText, "Read access denied");
     }},
    {"WriteWithoutWriteAccessFails", {kEightBytes}, [](const Scratch& s) {
       DiskFile f;
       ASSERT_EQ(f.Open(s.at("eight.bin"), kModeOpenExisting | kModeNoWrite), kFileOk);
       EXPECT_FALSE(f.Write("x", 1));
       EXPECT_EQ(f.failureText, "Write access denied");
       // The handle still may not write, yet the answer is about the size: the size is checked
       // before the access. Swapping those checks would give "Write access denied" here.
       EXPECT_FALSE(f.Write("x", -1));
       EXPECT_EQ(f.failureText, "Illegal block size");
       // The file was opened without sharing, so contentOf could not read it before this Close and
       // would return an empty text.
       f.Close();
       EXPECT_EQ(contentOf(s.at("eight.bin")), "12345678");
     }},
    {"AppendWritesAtTheEnd", {{"log.txt", "one\r\n"}}, [](const Scratch& s) {
       DiskFile f;
       ASSERT_EQ(f.Open(s.at("log.txt"), kModeAppend | kModeOpenExisting), kFileOk);
       // "one\r\n" is 3 + 2 = 5 bytes, so the position already stands at the end before the first
       // write.
       EXPECT_EQ(f.Position(), 5);
       EXPECT_TRUE(f.Write("two\r\n", 5));
       f.Close();
       EXPECT_EQ(contentOf(s.at("log.txt")), "one\r\ntwo\r\n");
     }},
    {"PositionsAndBlocks", {{"data.bin", "0123456789"}}, [](const Scratch& s) {
       DiskFile f;
       // Without an open file all three queries answer -1. Zero would be ambiguous, since it is a
       // valid answer for an empty file.
       EXPECT_EQ(f.Position(), -1);
       EXPECT_EQ(f.Length32(), -1);
       EXPECT_EQ(f.Size(), -1);
       ASSERT_EQ(f.Open(s.at("data.bin"), kModeReadShared), kFileOk);
       EXPECT_EQ(f.Size(), 10);
       EXPECT_TRUE(f.SeekTo(3));
       // Asked between the seek and the position check: the 3 on the next line shows that
       // measuring the length leaves the position alone.
       EXPECT_EQ(f.Length32(), 10);
       EXPECT_EQ(f.Position(), 3);
       EXPECT_TRUE(f.SeekBy(2));
       EXPECT_EQ(f.Position(), 5);
       // Counts back from the end: 10 - 1 = 9, the last byte.
       EXPECT_TRUE(f.SeekFromEnd(-1));
       EXPECT_EQ(f.Position(), 9);
       char c = 0;
       // Each digit equals its own offset, so reading '2' proves the offset. The position must
       // still be 9 afterwards, because ReadAt puts it back.
       EXPECT_TRUE(f.ReadAt(2, &c, 1));
       EXPECT_EQ(c, '2');
       EXPECT_EQ(f.Position(), 9);
       f.SavePosition();
       f.SeekTo(0);
       EXPECT_TRUE(f.RestorePosition());
       EXPECT_EQ(f.Position(), 9);
       // One save serves one restore. The first call used it up, so the second has nothing to go
       // back to.
       EXPECT_FALSE(f.RestorePosition());
       std::string block;
       // The arguments are offset and length: three bytes from offset 4 are "456".
       EXPECT_TRUE(f.ReadBlock(4, 3, block));
       EXPECT_EQ(block, "456");
       // A block of length zero may start exactly at the end of the file.
       EXPECT_TRUE(f.ReadBlock(10, 0, block));
       EXPECT_EQ(block, "");
       block = "stale";
       // 8 + 3 = 11 lies beyond the 10 bytes. The block is refused as a whole instead of being cut
       // to "89", and the old text in `block` is cleared.
       EXPECT_FALSE(f.ReadBlock(8, 3, block));
       EXPECT_EQ(block, "");
       EXPECT_FALSE(f.ReadBlock(-1, 1, block));
       EXPECT_FALSE(f.ReadBlock(0, -1, block));
     }},
    {"SetEndTruncates", {{"data.bin", "0123456789"}}, [](const Scratch& s) {
       DiskFile f;
       ASSERT_EQ(f.Open(s.at("data.bin"), kModeOpenExisting), kFileOk);
       EXPECT_TRUE(f.SeekTo(4));
       // Cuts the file at the current position, so the seek to 4 decides that "0123" stays.
       EXPECT_TRUE(f.SetEnd());
       EXPECT_TRUE(f.Flush());
       EXPECT_EQ(f.Size(), 4);
       f.Close();
       EXPECT_EQ(contentOf(s.at("data.bin")), "0123");
     }},
    {"LargeWriteInPieces", {}, [](const Scratch& s) {
       std::string big(0x100000 * 2 + 17, 'z');
       // One different byte at the start of the second mebibyte. With nothing but 'z' in it, the
       // file would look right even if parts of it were written in the wrong order or shifted.
       big[0x100000] = 'a';
       EXPECT_EQ(WriteWholeFile(s.at("big.bin"), big), kFileOk);
       EXPECT_EQ(contentOf(s.at("big.bin")), big);
     }},

    // --- Whole files -------------------------------------------------------------
    {"ReadWholeFileOfEmptyFile", {{"empty.txt", ""}}, [](const Scratch& s) {
       // Starts with old text so that the check notices a read which leaves the caller's string as
       // it was.
       std::string text = "stale";
       EXPECT_EQ(ReadWholeFile(s.at("empty.txt"), text), kFileOk);
       EXPECT_EQ(text, "");
     }},
    {"ReadWholeFileErrors", {{"held.txt", "x", 0, true}}, [](const Scratch& s) {
       std::string text = "stale";
       EXPECT_EQ(ReadWholeFile("", text), kFileInvalidName);
       EXPECT_EQ(ReadWholeFile(s.at("missing.txt"), text), kFileNotFound);
       EXPECT_EQ(text, "");
       EXPECT_EQ(ReadWholeFile(s.at("held.txt"), text), kFileLocked);
     }},
    {"WriteWholeFileReplacesContent", {{"a.txt", "old content"}}, [](const Scratch& s) {
       // "new" is shorter than "old content", so a write that did not truncate would leave part of
       // the old text behind it.
       EXPECT_EQ(WriteWholeFile(s.at("a.txt"), std::string("new")), kFileOk);
       EXPECT_EQ(contentOf(s.at("a.txt")), "new");
       // With kUpToZero the length comes from the data: ten characters up to the zero byte, and
       // "not this" is left out.
       EXPECT_EQ(WriteWholeFile(s.at("z.txt"), "up to zero\0not this", kUpToZero), kFileOk);
       EXPECT_EQ(contentOf(s.at("z.txt")), "up to zero");
       // Null data is written as no data, whatever size is given: the call succeeds and leaves an
       // empty file.
       EXPECT_EQ(WriteWholeFile(s.at("none.txt"), nullptr, 5), kFileOk);
       EXPECT_EQ(contentOf(s.at("none.txt")), "");
       EXPECT_EQ(WriteWholeFile("", std::string("x")), kFileInvalidName);
       // A missing folder is reported and not created on the way.
       EXPECT_EQ(WriteWholeFile(s.at("nowhere\\a.txt"), std::string("x")), kFileFolderMissing);
     }},
    {"WriteTempFileInTemporaryFolder", {}, [](const Scratch&) {
       std::string name;
       ASSERT_TRUE(WriteTempFile("temp data", 9, name));
       // TemporaryFolder ends in a backslash and FolderPart does not, hence the one added here.
       EXPECT_TRUE(EqualsIgnoringCase(FolderPart(name) + "\\", TemporaryFolder())) << name;
       EXPECT_TRUE(EqualsIgnoringCase(FileNamePart(name).substr(0, 3), "SGT")) << name;
       EXPECT_EQ(contentOf(name), "temp data");
       // This file lies in the temporary folder, not in the scratch folder, so the case has to
       // remove it itself.
       EXPECT_TRUE(RemoveFile(name));
     }},
    {"SetFileLastWriteTimeIsSeenByTheListing", {{"a.txt", "x"}}, [](const Scratch& s) {
       DateTime when;
       // The order is month, day, year: 14 March 2021.
       SetDate(when, 3, 14, 2021);
       when.hour = 15;
       when.minute = 9;
       when.second = 26;
       ASSERT_TRUE(SetFileLastWriteTime(s.at("a.txt"), when));
       FileFinder finder;
       FoundFile found;
       // A plain path serves as the pattern, which makes the search a lookup of one file. Every
       // field has to come back as it was set, so whatever conversion the setter does, the listing
       // has to undo.
       ASSERT_TRUE(finder.FindFirst(s.at("a.txt"), found));
       EXPECT_EQ(found.lastWriteTime.year, 2021);
       EXPECT_EQ(found.lastWriteTime.month, 3);
       EXPECT_EQ(found.lastWriteTime.day, 14);
       EXPECT_EQ(found.lastWriteTime.hour, 15);
       EXPECT_EQ(found.lastWriteTime.minute, 9);
       EXPECT_EQ(found.lastWriteTime.second, 26);
       EXPECT_FALSE(SetFileLastWriteTime(s.at("missing.txt"), when));
     }},

    // --- Tests and attributes ------------------------------------------------------
    {"FileExistsAndLocked", {{"a.txt", "x"}, {"held.txt", "x", 0, true}, {"sub\\"}}, [](const Scratch& s) {
       EXPECT_TRUE(FileExists(s.at("a.txt")));
       // The holder shares nothing, so a test for existence that needed read access would wrongly
       // say no here.
       EXPECT_TRUE(FileExists(s.at("held.txt")));
       EXPECT_FALSE(FileExists(s.at("missing.txt")));
       EXPECT_FALSE(FileExists(s.at("nowhere\\a.txt")));
       EXPECT_FALSE(FileExists(""));
       EXPECT_TRUE(FileIsLocked(s.at("held.txt")));
       EXPECT_FALSE(FileIsLocked(s.at("a.txt")));
       // False covers a missing file too, so it does not promise that the file can be opened.
       EXPECT_FALSE(FileIsLocked(s.at("missing.txt")));
     }},
    {"Attributes", {{"a.txt", "x"}}, [](const Scratch& s) {
       const std::string a = s.at("a.txt");
       EXPECT_EQ(ReadFileAttributes(s.at("missing.txt")), kNoAttributes);
       EXPECT_FALSE(HasReadOnly(a));
       EXPECT_TRUE(SetReadOnly(a, true));
       EXPECT_TRUE(HasReadOnly(a));
       // Setting what is already set succeeds as well: the result tells whether the state was
       // reached, not whether anything changed.
       EXPECT_TRUE(SetReadOnly(a, true));
       // The second argument gives the new values and the third says which attributes may change.
       // Hidden is in both and gets set, system is only in the mask and gets cleared, and
       // read-only is in neither and stays as it was.
       EXPECT_TRUE(ChangeAttributes(a, plat::kAttrHidden, plat::kAttrHidden | plat::kAttrSystem));
       EXPECT_EQ(ReadFileAttributes(a) & 0x7u, plat::kAttrReadOnly | plat::kAttrHidden);
       EXPECT_TRUE(ClearAttributes(a, plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem));
       EXPECT_EQ(ReadFileAttributes(a) & 0x7u, 0u);
       EXPECT_FALSE(ChangeAttributes(s.at("missing.txt"), 0, plat::kAttrReadOnly));
       // A name made only of blanks is refused like an empty one.
       EXPECT_FALSE(ChangeAttributes("  ", 0, plat::kAttrReadOnly));
       EXPECT_FALSE(SetReadOnly(s.at("missing.txt"), false));
     }},

    // --- Deleting ------------------------------------------------------------------
    {"RemoveReadOnlyFile", {{"ro.txt", "x", plat::kAttrReadOnly}}, [](const Scratch& s) {
       EXPECT_FALSE(RemoveFile(s.at("ro.txt"), kRemoveKeepReadOnly));
       // Read straight after the call under test, as throughout this table, because the next
       // platform call may overwrite the last error.
       EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
       EXPECT_TRUE(FileExists(s.at("ro.txt")));
       // Without the keep flag the attribute is no obstacle, and the file is deleted.
       EXPECT_TRUE(RemoveFile(s.at("ro.txt")));
       EXPECT_FALSE(FileExists(s.at("ro.txt")));
     }},
    {"RemoveHeldFileFails", {{"held.txt", "x", 0, true}}, [](const Scratch& s) {
       EXPECT_FALSE(RemoveFile(s.at("held.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorSharingViolation);
       // A busy file is registered for the restart only when the caller asks for it by flag.
       EXPECT_TRUE(filefixture::PendingAtRestart().empty());
     }},
    {"RemoveHeldFileFallsBackToRestart", {{"held.txt", "x", 0, true}}, [](const Scratch& s) {
       // True here means deleted or registered. The file still exists afterwards, so callers who
       // need it gone at once cannot go by the result alone.
       EXPECT_TRUE(RemoveFile(s.at("held.txt"), kRemoveRestartIfBusy));
       EXPECT_TRUE(hasPending(s.at("held.txt"), ""));
       EXPECT_TRUE(FileExists(s.at("held.txt")));
     }},
    {"RemoveMissingFileDoesNotSchedule", {}, [](const Scratch& s) {
       // The flag covers busy files only. A file that is not there stays an error, with its own
       // code for a missing file and for a missing folder, and nothing is registered.
       EXPECT_FALSE(RemoveFile(s.at("missing.txt"), kRemoveRestartIfBusy));
       EXPECT_EQ(plat::getLastError(), plat::kErrorFileNotFound);
       EXPECT_FALSE(RemoveFile(s.at("nowhere\\missing.txt"), kRemoveRestartIfBusy));
       EXPECT_EQ(plat::getLastError(), plat::kErrorPathNotFound);
       EXPECT_TRUE(filefixture::PendingAtRestart().empty());
       EXPECT_FALSE(RemoveFile(""));
       EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
     }},
    {"RemoveAtRestartLeavesFile", {{"a.txt", "x", plat::kAttrReadOnly}}, [](const Scratch& s) {
       EXPECT_TRUE(RemoveFile(s.at("a.txt"), kRemoveAtRestart));
       EXPECT_TRUE(hasPending(s.at("a.txt"), ""));
       EXPECT_TRUE(FileExists(s.at("a.txt")));
       // The attribute is cleared at once, while the file itself stays until the restart.
       EXPECT_FALSE(HasReadOnly(s.at("a.txt")));
     }},

    // --- Renaming ------------------------------------------------------------------
    {"RenameOntoItself", {{"a.txt", "keep"}}, [](const Scratch& s) {
       // An existing target is replaced by default, so source and target being one file has to be
       // noticed before anything is removed. The call returns true and yet leaves an error code,
       // so the code must not be taken as a sign of failure.
       EXPECT_TRUE(RenameFile(s.at("a.txt"), 0, s.at("a.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
       EXPECT_EQ(contentOf(s.at("a.txt")), "keep");
     }},
    {"RenameChangingOnlyLetterCase", {{"a.txt", "keep"}}, [](const Scratch& s) {
       // Nothing is deleted. (Windows shows the new spelling; Wine keeps
       // the old one on its case-sensitive disk.)
       EXPECT_TRUE(RenameFile(s.at("a.txt"), 0, s.at("A.TXT")));
       std::vector<std::string> names = listNames(s.root);
       ASSERT_EQ(names.size(), 1u);
       EXPECT_TRUE(EqualsIgnoringCase(names[0], "a.txt")) << names[0];
       EXPECT_EQ(contentOf(s.at("A.TXT")), "keep");
     }},
    {"RenameReplacesTargetByDefault", {{"a.txt", "new"}, {"b.txt", "old", plat::kAttrReadOnly}}, [](const Scratch& s) {
       // The default replaces even a read-only target; kRenameRefuseReadOnly is what protects it.
       EXPECT_TRUE(RenameFile(s.at("a.txt"), 0, s.at("b.txt")));
       EXPECT_FALSE(FileExists(s.at("a.txt")));
       EXPECT_EQ(contentOf(s.at("b.txt")), "new");
     }},
    {"RenameNeverReplace", {{"a.txt", "new"}, {"b.txt", "old"}}, [](const Scratch& s) {
       EXPECT_FALSE(RenameFile(s.at("a.txt"), kRenameNeverReplace, s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorFileExists);
       EXPECT_EQ(contentOf(s.at("a.txt")), "new");
       EXPECT_EQ(contentOf(s.at("b.txt")), "old");
       // The refused call left a.txt in place, so the same flag can now be tried with a name that
       // is free.
       EXPECT_TRUE(RenameFile(s.at("a.txt"), kRenameNeverReplace, s.at("c.txt")));
     }},
    {"RenameTargetMustExist", {{"a.txt", "new"}, {"b.txt", "old"}}, [](const Scratch& s) {
       // The mirror image of kRenameNeverReplace: here a free name is the error, and b.txt, which
       // exists, is replaced.
       EXPECT_FALSE(RenameFile(s.at("a.txt"), kRenameTargetMustExist, s.at("c.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorFileNotFound);
       EXPECT_TRUE(RenameFile(s.at("a.txt"), kRenameTargetMustExist, s.at("b.txt")));
       EXPECT_EQ(contentOf(s.at("b.txt")), "new");
     }},
    {"RenameRefusesReadOnlyTarget", {{"a.txt", "new"}, {"b.txt", "old", plat::kAttrReadOnly}}, [](const Scratch& s) {
       EXPECT_FALSE(RenameFile(s.at("a.txt"), kRenameRefuseReadOnly, s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
       EXPECT_EQ(contentOf(s.at("b.txt")), "old");
     }},
    {"RenameIntoNewFolder", {{"a.txt", "data"}}, [](const Scratch& s) {
       // The target names a folder and the file keeps its own name, so a.txt arrives as x\y\a.txt.
       // Neither x nor y exists before, so both levels have to be made.
       EXPECT_TRUE(RenameFile(s.at("a.txt"), kRenameIntoFolder | kRenameCreateFolder, s.at("x\\y")));
       EXPECT_EQ(contentOf(s.at("x\\y\\a.txt")), "data");
     }},
    {"RenameArgumentErrors", {{"a.txt", "data"}}, [](const Scratch& s) {
       EXPECT_FALSE(RenameFile(s.at("missing.txt"), 0, s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorFileNotFound);
       EXPECT_FALSE(RenameFile("", 0, s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
       // From here on the source exists, so the errors can come only from the target.
       EXPECT_FALSE(RenameFile(s.at("a.txt"), 0, " "));
       EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
       EXPECT_FALSE(RenameFile(s.at("a.txt"), 0, s.at("nowhere\\b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorPathNotFound);
     }},
    {"RenameOntoHeldTargetReportsSharing", {{"a.txt", "new"}, {"b.txt", "old", 0, true}}, [](const Scratch& s) {
       EXPECT_FALSE(RenameFile(s.at("a.txt"), 0, s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorSharingViolation);
       // Only the source is read back. The target is still held without sharing, and contentOf
       // could not open it.
       EXPECT_EQ(contentOf(s.at("a.txt")), "new");
     }},
    {"RenameAtRestart", {{"new.tmp", "new"}, {"b.txt", "old", 0, true}}, [](const Scratch& s) {
       EXPECT_TRUE(RenameFile(s.at("new.tmp"), kRenameAtRestart, s.at("b.txt")));
       // Success together with this code tells the caller that the rename was registered and has
       // not happened yet.
       EXPECT_EQ(plat::getLastError(), plat::kErrorBusy);
       EXPECT_TRUE(hasPending(s.at("new.tmp"), s.at("b.txt")));
       EXPECT_EQ(contentOf(s.at("new.tmp")), "new");
     }},
    {"RenameAtRestartKeepsTheTargetUntilThen", {{"new.tmp", "new"}, {"b.txt", "old", plat::kAttrReadOnly}},
     [](const Scratch& s) {
       EXPECT_TRUE(RenameFile(s.at("new.tmp"), kRenameAtRestart, s.at("b.txt")));
       EXPECT_TRUE(hasPending(s.at("new.tmp"), s.at("b.txt")));
       EXPECT_EQ(contentOf(s.at("b.txt")), "old");
       EXPECT_FALSE(HasReadOnly(s.at("b.txt")));  // so that the restart can replace it
     }},

    // --- Moving a complete file over another ------------------------------------------
    {"MoveOverReplacesAHiddenTarget", {{"new.tmp", "new"}, {"b.txt", "old", plat::kAttrHidden}},
     [](const Scratch& s) {
       EXPECT_TRUE(MoveOverFile(s.at("new.tmp"), s.at("b.txt")));
       EXPECT_EQ(contentOf(s.at("b.txt")), "new");
       // One name left means that new.tmp is gone and that no helper file stayed behind.
       EXPECT_EQ(listNames(s.root).size(), 1u);
     }},
    {"MoveOverCreatesAMissingTarget", {{"new.tmp", "new"}}, [](const Scratch& s) {
       EXPECT_TRUE(MoveOverFile(s.at("new.tmp"), s.at("c.txt")));
       EXPECT_EQ(contentOf(s.at("c.txt")), "new");
       EXPECT_FALSE(FileExists(s.at("new.tmp")));
     }},
    {"MoveOverRefusesAReadOnlyTarget", {{"new.tmp", "new"}, {"b.txt", "old", plat::kAttrReadOnly}},
     [](const Scratch& s) {
       // Stricter than RenameFile, which replaces a read-only target by default. Both files have
       // to come through the refusal unchanged.
       EXPECT_FALSE(MoveOverFile(s.at("new.tmp"), s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorAccessDenied);
       EXPECT_EQ(contentOf(s.at("b.txt")), "old");
       EXPECT_EQ(contentOf(s.at("new.tmp")), "new");
     }},
    {"MoveOverHeldTargetReportsSharing", {{"new.tmp", "new"}, {"b.txt", "old", 0, true}}, [](const Scratch& s) {
       EXPECT_FALSE(MoveOverFile(s.at("new.tmp"), s.at("b.txt")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorSharingViolation);
       EXPECT_EQ(contentOf(s.at("new.tmp")), "new");
       // Only its existence is checked, because the file is held without sharing and cannot be
       // read.
       EXPECT_TRUE(FileExists(s.at("b.txt")));
     }},

    // --- Temporary files -------------------------------------------------------------
    {"MakeTempFileWithExtension", {}, [](const Scratch& s) {
       // The extension is passed without its dot; the name returned ends in ".bat".
       std::string name = MakeTempFile(s.root, "bat");
       ASSERT_FALSE(name.empty());
       EXPECT_TRUE(EqualsIgnoringCase(FolderPart(name), s.root)) << name;
       EXPECT_TRUE(EqualsIgnoringCase(FileNamePart(name).substr(0, 3), "SGT")) << name;
       EXPECT_TRUE(EqualsIgnoringCase(name.substr(name.size() - 4), ".bat")) << name;
       DiskFile f;
       ASSERT_EQ(f.Open(name, kModeReadShared), kFileOk);
       EXPECT_EQ(f.Size(), 0);
       // The name it was created with is not left behind.
       EXPECT_EQ(listNames(s.root), std::vector<std::string>{FileNamePart(name)});
     }},
    {"MakeTempFileWithoutExtension", {}, [](const Scratch& s) {
       std::string first = MakeTempFile(s.root, "");
       std::string second = MakeTempFile(s.root, "");
       // The first file is still on the disk when the second is made, so its name is taken.
       EXPECT_NE(first, second);
       EXPECT_TRUE(FileExists(first));
       EXPECT_TRUE(FileExists(second));
     }},
    {"OpenNewTempFile", {}, [](const Scratch&) {
       DiskFile f;
       // In this mode the name is chosen by the call and left in f.path, which stays valid after
       // Close; the last checks rely on that.
       ASSERT_EQ(f.Open("", kModeTempFile), kFileOk);
       EXPECT_TRUE(EqualsIgnoringCase(FolderPart(f.path) + "\\", TemporaryFolder())) << f.path;
       EXPECT_TRUE(f.Write("abc", 3));
       f.Close();
       EXPECT_EQ(contentOf(f.path), "abc");
       EXPECT_TRUE(RemoveFile(f.path));
     }},
    {"ShortPathName", {{"a.txt", "x"}}, [](const Scratch& s) {
       EXPECT_EQ(ShortPathName(""), "");
       EXPECT_FALSE(ShortPathName(s.at("a.txt")).empty());
       EXPECT_TRUE(FileExists(ShortPathName(s.at("a.txt"))));
       // A file that does not exist has no short name, so the path comes back as it was given and
       // not empty.
       EXPECT_EQ(ShortPathName(s.at("missing.txt")), s.at("missing.txt"));
     }},

    // --- Folders ---------------------------------------------------------------------
    {"CreateFolderTreeMakesEveryLevel", {}, [](const Scratch& s) {
       EXPECT_TRUE(CreateFolderTree(s.at("a\\b\\c")));
       EXPECT_TRUE(DirectoryExists(s.at("a")));
       EXPECT_TRUE(DirectoryExists(s.at("a\\b")));
       EXPECT_TRUE(DirectoryExists(s.at("a\\b\\c")));
       EXPECT_TRUE(CreateFolderTree(s.at("a\\b\\c")));
       EXPECT_TRUE(CreateFolderTree(s.at("d\\e\\")));
       EXPECT_TRUE(DirectoryExists(s.at("d\\e")));
       EXPECT_TRUE(CreateFolderTree(DriveRoot(s.root)));
       EXPECT_FALSE(CreateFolderTree(""));
       EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
     }},
    {"CreateFolderTreeBelowAFileFails", {{"f.txt", "x"}}, [](const Scratch& s) {
       EXPECT_FALSE(CreateFolderTree(s.at("f.txt\\sub")));
       EXPECT_FALSE(DirectoryExists(s.at("f.txt")));
     }},
    {"DirectoryExists", {{"a.txt", "x"}, {"sub\\"}}, [](const Scratch& s) {
       std::string before = CurrentDirectory();
       EXPECT_TRUE(DirectoryExists(s.at("sub")));
       EXPECT_TRUE(DirectoryExists(s.at("sub\\")));
       EXPECT_FALSE(DirectoryExists(s.at("a.txt")));
       EXPECT_FALSE(DirectoryExists(s.at("missing")));
       EXPECT_FALSE(DirectoryExists(s.at("missing\\deeper")));
       EXPECT_FALSE(DirectoryExists(s.at("a.txt\\sub")));
       EXPECT_FALSE(DirectoryExists(""));
       EXPECT_EQ(CurrentDirectory(), before);
     }},
    {"RemoveFolderOnlyWhenEmpty", {{"full\\"}, {"full\\a.txt", "x"}, {"empty\\"}}, [](const Scratch& s) {
       EXPECT_FALSE(RemoveFolder(s.at("full")));
       EXPECT_TRUE(RemoveFolder(s.at("empty\\")));
       EXPECT_FALSE(DirectoryExists(s.at("empty")));
       EXPECT_FALSE(RemoveFolder("C:\\"));
     }},
    {"DeleteFolderTreeRemovesEverything",
     {{"t\\"}, {"t\\a.txt", "x"}, {"t\\ro.txt", "x", plat::kAttrReadOnly}, {"t\\s\\"}, {"t\\s\\b.txt", "y"}, {"t\\s\\e\\"}},
     [](const Scratch& s) {
       EXPECT_TRUE(DeleteFolderTree(s.at("t")));
       EXPECT_FALSE(DirectoryExists(s.at("t")));
       EXPECT_TRUE(DirectoryExists(s.root));
     }},
    {"DeleteFolderTreeGoesOnAfterAFailure", {{"t\\"}, {"t\\held.txt", "x", 0, true}, {"t\\a.txt", "x"}, {"t\\s\\"}},
     [](const Scratch& s) {
       EXPECT_FALSE(DeleteFolderTree(s.at("t")));
       EXPECT_EQ(plat::getLastError(), plat::kErrorSharingViolation);
       EXPECT_EQ(listNames(s.at("t")), std::vector<std::string>{"held.txt"});
     }},
    {"DeleteFolderTreeRefusesRootsAndWindows", {}, [](const Scratch& s) {
       EXPECT_FALSE(DeleteFolderTree(DriveRoot(s.root)));
       EXPECT_FALSE(DeleteFolderTree(WindowsFolder() + "\\"));
       EXPECT_TRUE(DirectoryExists(WindowsFolder()));
     }},
    {"ListingSkipsDotsAndGivesSizes", {{"a.txt", "abc"}, {"sub\\"}, {"sub\\deep.txt", "x"}}, [](const Scratch& s) {
       EXPECT_EQ(listNames(s.root), (std::vector<std::string>{"a.txt", "sub\\"}));
       FileFinder finder;
       FoundFile found;
       ASSERT_TRUE(finder.FindFirst(s.at("*.txt"), found));
       EXPECT_TRUE(EqualsIgnoringCase(finder.Folder(), s.root));
       EXPECT_EQ(found.name, "a.txt");
       EXPECT_EQ(found.size, 3u);
       EXPECT_FALSE(found.IsFolder());
       EXPECT_TRUE(found.lastWriteTime.year >= 2000);
       EXPECT_FALSE(finder.FindNext(found));
       EXPECT_FALSE(finder.FindFirst(s.at("*.none"), found));
       EXPECT_FALSE(finder.FindFirst(s.at("nowhere\\*.*"), found));
     }},
    {"SystemFolders", {}, [](const Scratch&) {
       EXPECT_TRUE(DirectoryExists(WindowsFolder()));
       EXPECT_TRUE(DirectoryExists(ExecutableFolder()));
       EXPECT_TRUE(FileExists(JoinPath(ExecutableFolder(), ExecutableName())));
       EXPECT_TRUE(DirectoryExists(CurrentDirectory()));
       std::string temp = TemporaryFolder();
       EXPECT_EQ(temp.back(), '\\');
       EXPECT_NE(temp[temp.size() - 2], '\\');
       EXPECT_TRUE(DirectoryExists(temp));
     }},

    // --- Drives ----------------------------------------------------------------------
    {"DriveOfTheScratchFolder", {}, [](const Scratch& s) {
       char letter = DriveLetter(s.root);
       ASSERT_NE(letter, 0);
       EXPECT_TRUE(DriveExists(letter));
       EXPECT_TRUE(DriveTypeBits(letter) & kDriveExists);
       // '1' is no drive letter. Each function has its own answer for that: false, no bits, or -1.
       EXPECT_FALSE(DriveExists('1'));
       EXPECT_EQ(DriveTypeBits('1'), 0u);
       // Starting at -1 makes untouched results fail, since the total has to be above 0 and the
       // free space at least 0.
       std::int64_t freeBytes = -1, totalBytes = -1;
       EXPECT_TRUE(DiskSpace(letter, freeBytes, totalBytes));
       EXPECT_GT(totalBytes, 0);
       EXPECT_GE(freeBytes, 0);
       EXPECT_LE(freeBytes, totalBytes);
       EXPECT_EQ(FreeSpace('1'), -1);
       EXPECT_GT(ClusterSize(letter), 0);
       EXPECT_EQ(ClusterSize('1'), -1);
     }},
};

// Gives each row a new object with its own scratch folder. TearDown runs even when SetUp failed,
// so held files are let go in that case as well.
class FileLayerCase : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    scratch.root = filefixture::BeginScratch();
    for (const Seed& seed : GetParam().seeds) {
      plant(scratch, seed);
      // A later seed may need this one, such as a file in a folder that could not be made, so
      // planting stops at the first failure.
      if (HasFatalFailure()) return;
    }
  }
  void TearDown() override { filefixture::EndScratch(); }
  Scratch scratch;
};

TEST_P(FileLayerCase, Behaves) {
  if (HasFatalFailure()) return;
  GetParam().check(scratch);
}

// Adds the row's name to the test's name, as in
// BothMachines/FileLayerCase.Behaves/OpenEmptyNameGives2, so that a single row can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(BothMachines, FileLayerCase, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
