// Platform calls whose Windows behaviour the installer depends on, run
// against both backends: natively on the fake machine, under Wine on the
// real API. A difference here means the fake misleads the native tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/thread.h"
#include "tests/shared/file_fixture.h"

using namespace plat;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and char may be signed.
std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Runs each test in an empty scratch folder and calls the platform directly, without the file
// layer in between. The helpers take names relative to that folder.
class PlatformCalls : public testing::Test {
 protected:
  void SetUp() override { root = filefixture::BeginScratch(); }
  void TearDown() override { filefixture::EndScratch(); }

  // Joins without looking at the name, so wildcards, forward slashes and ".." reach the platform
  // call unchanged.
  std::string at(const std::string& name) const { return root + "\\" + name; }

  // Creates the file or empties an existing one, and closes it so that the test can open it with
  // any sharing it likes. A failed ASSERT leaves only this helper; the test goes on.
  void make(const std::string& name, const std::string& data = "") {
    Handle h = createFile(at(name), kGenericWrite, 0, kCreateAlways, kAttrNormal);
    ASSERT_NE(h, kInvalidHandle) << name;
    std::uint32_t n = 0;
    if (!data.empty()) ASSERT_TRUE(writeFile(h, data.data(), static_cast<std::uint32_t>(data.size()), &n));
    closeHandle(h);
  }

  // Gives the names in the machine's own order, with "." and ".." where they are reported. A
  // failed search becomes one entry such as "error 2", so one table can expect names and errors
  // alike.
  std::vector<std::string> list(const std::string& pattern) const {
    std::vector<std::string> names;
    FindData d;
    Handle s = findFirstFile(at(pattern), &d);
    if (s == kInvalidHandle) return {"error " + std::to_string(getLastError())};
    // findFirstFile has already filled in the first entry, so it is stored before the next one is
    // fetched.
    do names.push_back(d.name);
    while (findNextFile(s, &d));
    findClose(s);
    return names;
  }

  std::string root;
};

struct OpenCase {
  const char* name;
  const char* path;  // inside the scratch folder
  std::uint32_t access, creation;
  std::uint32_t error;  // 0 = opens
};

// The rows share one folder and run in order, so a row that is expected to fail must not leave a
// file behind: "missing.txt" has to be missing for both rows that use it.
TEST_F(PlatformCalls, CreateFileErrors) {
  make("old.txt", "old");
  ASSERT_TRUE(createDirectory(at("sub")));
  const OpenCase cases[] = {
      {"create new", "new.txt", kGenericWrite, kCreateNew, 0},
      {"create new on a file", "old.txt", kGenericWrite, kCreateNew, kErrorFileExists},
      {"create new on a folder", "sub", kGenericWrite, kCreateNew, kErrorFileExists},
      {"open a missing file", "missing.txt", kGenericRead, kOpenExisting, kErrorFileNotFound},
      {"truncate a missing file", "missing.txt", kGenericWrite, kTruncateExisting, kErrorFileNotFound},
      {"file in a missing folder", "nodir\\x.txt", kGenericWrite, kCreateAlways, kErrorPathNotFound},
      {"open missing in missing folder", "nodir\\x.txt", kGenericRead, kOpenExisting, kErrorPathNotFound},
      {"a folder as a file", "sub", kGenericRead, kOpenExisting, kErrorAccessDenied},
      {"other letter case", "OLD.TXT", kGenericRead, kOpenExisting, 0},
      {"forward slashes", "sub/../old.txt", kGenericRead, kOpenExisting, 0},
  };
  for (const OpenCase& c : cases) {
    Handle h = createFile(at(c.path), c.access, kShareRead, c.creation, kAttrNormal);
    if (c.error == 0) {
      EXPECT_NE(h, kInvalidHandle) << c.name;
    } else {
      EXPECT_EQ(h, kInvalidHandle) << c.name;
      EXPECT_EQ(getLastError(), c.error) << c.name;
    }
    // Also closes a handle that was not expected, so that one wrong row does not cause sharing
    // errors in the next.
    if (h != kInvalidHandle) closeHandle(h);
  }
}

// Both ways of creating succeed on an existing file and tell through the last error that it was
// there. This is the only place where a caller can learn it, so the code has to be read before any
// other call.
TEST_F(PlatformCalls, LastErrorAfterCreateAlwaysAndOpenAlways) {
  make("a.txt");
  struct {
    std::uint32_t creation;
    const char* name;
    std::uint32_t error;
  } cases[] = {
      {kCreateAlways, "a.txt", kErrorAlreadyExists},
      {kOpenAlways, "a.txt", kErrorAlreadyExists},
      {kCreateAlways, "b.txt", 0},
      {kOpenAlways, "c.txt", 0},
  };
  for (auto& c : cases) {
    // Plants a value that no row expects. A 0 afterwards then proves that the call cleared the
    // last error and did not just leave it alone.
    setLastError(777);
    Handle h = createFile(at(c.name), kGenericWrite, 0, c.creation, kAttrNormal);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(getLastError(), c.error) << c.creation << " " << c.name;
    closeHandle(h);
  }
}

struct ShareCase {
  const char* name;
  std::uint32_t firstAccess, firstShare, secondAccess, secondShare;
  bool conflict;
};

// Sharing is checked both ways: the first handle must share what the second wants to do, and the
// second must share what the first already does. In "second does not share reading" the writer is
// welcome to the first handle, but it shares only writing while the first one reads, so it is
// refused. An open with no access wants nothing and gets past even an exclusive holder.
TEST_F(PlatformCalls, SharingBetweenHandles) {
  const std::uint32_t R = kGenericRead, W = kGenericWrite, SR = kShareRead, SW = kShareWrite;
  const ShareCase cases[] = {
      {"exclusive reader, second reader", R, 0, R, SR | SW, true},
      {"two readers sharing reading", R, SR, R, SR, false},
      {"reader sharing reading, writer", R, SR, W, SR | SW, true},
      {"second does not share reading", R, SR | SW, W, SW, true},
      {"all shared", R | W, SR | SW, R | W, SR | SW, false},
      {"writer, reader not sharing writing", W, SR | SW, R, SR, true},
      {"holder shares all, no-access open", R | W, SR | SW, 0, SR | SW, false},
      {"exclusive holder, no-access open", R | W, 0, 0, SR | SW, false},
  };
  make("s.bin", "data");
  for (const ShareCase& c : cases) {
    Handle a = createFile(at("s.bin"), c.firstAccess, c.firstShare, kOpenExisting, kAttrNormal);
    // Stops the test, since without the first handle the second open would say nothing about
    // sharing.
    ASSERT_NE(a, kInvalidHandle) << c.name;
    Handle b = createFile(at("s.bin"), c.secondAccess, c.secondShare, kOpenExisting, kAttrNormal);
    if (c.conflict) {
      EXPECT_EQ(b, kInvalidHandle) << c.name;
      EXPECT_EQ(getLastError(), kErrorSharingViolation) << c.name;
    } else {
      EXPECT_NE(b, kInvalidHandle) << c.name;
    }
    if (b != kInvalidHandle) closeHandle(b);
    closeHandle(a);
  }
}

TEST_F(PlatformCalls, OpenFilesCannotBeDeletedOrMoved) {
  make("held.txt", "x");
  // Shares reading and writing but not deleting. Deleting and moving both need the latter, so they
  // fail although other readers and writers could open the file.
  Handle h = createFile(at("held.txt"), kGenericRead, kShareRead | kShareWrite, kOpenExisting, kAttrNormal);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_FALSE(deleteFile(at("held.txt")));
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  EXPECT_FALSE(moveFile(at("held.txt"), at("moved.txt")));
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  closeHandle(h);
  // The same move works once the handle is closed, so it was the handle that stood in the way.
  EXPECT_TRUE(moveFile(at("held.txt"), at("moved.txt")));
}

// The failing calls come first and must change nothing, because the successful ones at the end use
// the same files and folder.
TEST_F(PlatformCalls, NameCallErrors) {
  make("a.txt", "A");
  make("b.txt", "B");
  ASSERT_TRUE(createDirectory(at("dir")));
  make("dir\\inner.txt");

  EXPECT_FALSE(deleteFile(at("missing.txt")));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  EXPECT_FALSE(deleteFile(at("nodir\\x.txt")));
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  EXPECT_FALSE(deleteFile(at("dir")));
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  EXPECT_FALSE(moveFile(at("a.txt"), at("b.txt")));
  EXPECT_EQ(getLastError(), kErrorAlreadyExists);
  EXPECT_FALSE(moveFile(at("missing.txt"), at("c.txt")));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  EXPECT_FALSE(moveFile(at("a.txt"), at("nodir\\a.txt")));
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  // An existing target gives kErrorFileExists here, but kErrorAlreadyExists from moveFile above.
  // Code that tests for one of them misses the other.
  EXPECT_FALSE(copyFile(at("a.txt"), at("b.txt"), true));
  EXPECT_EQ(getLastError(), kErrorFileExists);
  // Differs from "dir" only in letter case and still counts as the same name.
  EXPECT_FALSE(createDirectory(at("DIR")));
  EXPECT_EQ(getLastError(), kErrorAlreadyExists);
  EXPECT_FALSE(createDirectory(at("nodir\\x")));
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  EXPECT_FALSE(removeDirectory(at("dir")));
  EXPECT_EQ(getLastError(), kErrorDirNotEmpty);
  EXPECT_EQ(getFileAttributes(at("missing.txt")), kInvalidAttributes);
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  EXPECT_EQ(getFileAttributes(at("nodir\\x")), kInvalidAttributes);
  EXPECT_EQ(getLastError(), kErrorPathNotFound);

  // With the replace flag the move that was refused above goes through.
  EXPECT_TRUE(moveFileEx(at("a.txt"), at("b.txt"), kMoveFileReplaceExisting));
  EXPECT_EQ(getFileAttributes(at("a.txt")), kInvalidAttributes);
  EXPECT_TRUE(copyFile(at("b.txt"), at("c.txt"), false));
  // A folder moves together with what is in it, so inner.txt is found under the new name.
  EXPECT_TRUE(moveFile(at("dir"), at("dir2")));
  EXPECT_NE(getFileAttributes(at("dir2\\inner.txt")), kInvalidAttributes);
}

TEST_F(PlatformCalls, RemovingTheCurrentFolderFails) {
  ASSERT_TRUE(createDirectory(at("cwd")));
  std::string before = getCurrentDirectory();
  ASSERT_TRUE(setCurrentDirectory(at("cwd")));
  EXPECT_FALSE(removeDirectory(at("cwd")));
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  // The current folder belongs to the whole process. It is put back so that cwd can be removed and
  // later tests start where they expect to.
  ASSERT_TRUE(setCurrentDirectory(before));
  EXPECT_TRUE(removeDirectory(at("cwd")));
}

// The expected names are listed in lower-case order, or as the single "error N" entry that list()
// gives for a failed search.
struct FindCase {
  const char* pattern;
  std::vector<std::string> names;
};

// Installed files get their time from the handle that wrote them, without
// a flush: the time set must be the one that stays once the handle closes,
// with no write after it moving it again.
TEST_F(PlatformCalls, TimeSetOnTheWritingHandleStaysAfterClose) {
  FileTime when;
  when.ticks = 132000000000000000ull;  // a whole second in 2019
  const std::string data(300000, 'x');
  Handle h = createFile(at("timed.bin"), kGenericRead | kGenericWrite, 0, kCreateNew, kAttrNormal);
  ASSERT_NE(h, kInvalidHandle);
  std::uint32_t n = 0;
  ASSERT_TRUE(writeFile(h, data.data(), static_cast<std::uint32_t>(data.size()), &n));
  // Only the last write time is given; the two null pointers leave the other times alone.
  ASSERT_TRUE(setFileTime(h, nullptr, nullptr, &when));
  closeHandle(h);
  FindData found;
  Handle search = findFirstFile(at("timed.bin"), &found);
  ASSERT_NE(search, kInvalidHandle);
  findClose(search);
  EXPECT_EQ(found.lastWriteTime.ticks, when.ticks);
  EXPECT_EQ(found.sizeLow, data.size());
}

namespace {
// Needs no lock, because the test reads the counter only after joinThread has returned.
void addOne(void* counter) { ++*static_cast<int*>(counter); }
}  // namespace

TEST_F(PlatformCalls, WorkerThreadRunsAndIsJoined) {
  int counter = 0;
  Handle worker = startThread(addOne, &counter);
  ASSERT_NE(worker, 0u);
  joinThread(worker);
  EXPECT_EQ(counter, 1);
  joinThread(0);  // nothing to wait for
}

TEST_F(PlatformCalls, FindWildcards) {
  // The names cover a capital extension, a name without a dot and one with several dots. "*.*"
  // finds "readme" too, and "*.gz" matches the end of "data.tar.gz".
  for (const char* f : {"a.txt", "b.TXT", "readme", "data.tar.gz", "ab"}) make(f);
  ASSERT_TRUE(createDirectory(at("sub")));
  const FindCase cases[] = {
      {"*", {".", "..", "a.txt", "ab", "b.TXT", "data.tar.gz", "readme", "sub"}},
      {"*.*", {".", "..", "a.txt", "ab", "b.TXT", "data.tar.gz", "readme", "sub"}},
      {"*.txt", {"a.txt", "b.TXT"}},
      {"?.txt", {"a.txt", "b.TXT"}},
      {"*.gz", {"data.tar.gz"}},
      {"README", {"readme"}},
      {"*.exe", {"error 2"}},
      {"nodir\\*", {"error 3"}},
  };
  for (const FindCase& c : cases) {
    std::vector<std::string> names = list(c.pattern);
    // The order of a listing is up to the file system, so the names are sorted before comparing.
    // Letter case is ignored, or "b.TXT" and "ab" would depend on capitals for their place.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

TEST_F(PlatformCalls, TempFileNamesCreateTheFile) {
  // With the number 0 the call picks a free name and creates the file, so the name stays reserved.
  std::string name = getTempFileName(root, "SGT", 0);
  ASSERT_FALSE(name.empty());
  // The four added characters are the backslash and the prefix "SGT".
  EXPECT_EQ(name.compare(0, root.size() + 4, root + "\\SGT"), 0) << name;
  EXPECT_EQ(lower(name.substr(name.size() - 4)), ".tmp");
  EXPECT_NE(getFileAttributes(name), kInvalidAttributes);
  // Windows writes the number in upper case, Wine in lower case.
  EXPECT_EQ(lower(getTempFileName(root, "SGT", 0xBEEF)), lower(root + "\\SGTBEEF.TMP"));
  // A number other than 0 is used as given, and no file is created for it.
  EXPECT_EQ(getFileAttributes(root + "\\SGTBEEF.TMP"), kInvalidAttributes);
}

TEST_F(PlatformCalls, PrivateProfileRoundTrip) {
  const std::string ini = at("t.ini");
  // The ini file does not exist yet, and the default comes back instead of an error.
  EXPECT_EQ(getPrivateProfileString("rename", "NUL", "none", ini), "none");
  ASSERT_TRUE(writePrivateProfileString("rename", "NUL", "C:\\a.txt", ini));
  // Section and key are matched without regard to letter case, so this replaces the first value
  // and adds no second one.
  ASSERT_TRUE(writePrivateProfileString("RENAME", "nul", "C:\\b.txt", ini));
  ASSERT_TRUE(writePrivateProfileString("other", "k", "v", ini));
  EXPECT_EQ(getPrivateProfileString("Rename", "Nul", "", ini), "C:\\b.txt");
  EXPECT_EQ(getPrivateProfileString("other", "k", "", ini), "v");
}

// Registry cases work under a key of their own in HKCU.
class PlatformRegistry : public testing::Test {
 protected:
  void SetUp() override {
    // The tick count makes the key name differ from run to run, so keys left over from a run that
    // broke off are unlikely to be met.
    name = "Software\\VorluneTests\\Run" + std::to_string(getTickCount());
    ASSERT_EQ(regCreateKeyEx(kHkeyCurrentUser, name, kKeyAllAccess, &key, nullptr), 0);
  }
  void TearDown() override {
    // The handle is closed before the key behind it is deleted.
    regCloseKey(key);
    deleteTree(kHkeyCurrentUser, name);
    // The parent is shared between runs. If another run still has a key below it the deletion
    // fails, and the result is ignored for that reason.
    regDeleteKey(kHkeyCurrentUser, "Software\\VorluneTests");
  }
  // Deletes the children first, because regDeleteKey refuses a key that still has subkeys.
  static void deleteTree(KeyHandle parent, const std::string& sub) {
    KeyHandle k = 0;
    if (regOpenKeyEx(parent, sub, kKeyAllAccess, &k) != 0) return;
    std::string child;
    // Always asks for index 0, since each deletion moves the remaining children up.
    while (regEnumKey(k, 0, &child) == 0) {
      std::size_t before = child.size();
      deleteTree(k, child);
      std::string again;
      // If the same child is still first, it could not be deleted, and without this check the loop
      // would never end.
      if (regEnumKey(k, 0, &again) == 0 && again == child && before) break;
    }
    regCloseKey(k);
    regDeleteKey(parent, sub);
  }
  // The value reads back through `query` (the text read or the raw one)
  // with this type and these bytes.
  using Query = std::int32_t (*)(KeyHandle, const std::string&, std::uint32_t*, std::string*);
  void expectValue(Query query, const char* value, std::uint32_t wantType, const std::string& want) {
    std::uint32_t type = 0;
    std::string data;
    // Ends only this helper, so the calling loop still checks the remaining values.
    ASSERT_EQ(query(key, value, &type, &data), 0) << value;
    EXPECT_EQ(type, wantType) << value;
    EXPECT_EQ(data, want) << value;
  }

  std::string name;
  KeyHandle key = 0;
};

TEST_F(PlatformRegistry, ValuesKeepTypesAndBytes) {
  // Data with zero bytes is given with its length, because a plain literal would stop at the first
  // zero. The number is 42, stored with its lowest byte first.
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
  } cases[] = {
      {"text", kRegSz, "no terminating zero"},
      {"expand", kRegExpandSz, "%TEMP%"},
      {"number", kRegDword, std::string("\x2a\x00\x00\x00", 4)},
      {"multi", kRegMultiSz, std::string("a\0b\0\0", 5)},
      {"bytes", kRegBinary, std::string("\x00\xff\x10", 3)},
      {"", kRegSz, "default"},
  };
  for (auto& c : cases) ASSERT_EQ(regSetValueEx(key, c.name, c.type, c.data), 0) << c.name;
  // Texts stored with a terminator read back the same as those without.
  ASSERT_EQ(regSetValueEx(key, "terminated", kRegSz, std::string("ends\0", 5)), 0);
  for (auto& c : cases) expectValue(regQueryValueEx, c.name, c.type, c.data);
  std::uint32_t type = 0;
  std::string data;
  ASSERT_EQ(regQueryValueEx(key, "terminated", &type, &data), 0);
  EXPECT_EQ(data, "ends");
  EXPECT_EQ(regQueryValueEx(key, "missing", &type, &data), kErrorFileNotFound);
  // Finds the value stored as "text", since value names ignore letter case.
  EXPECT_EQ(regQueryValueEx(key, "TEXT", &type, &data), 0);
  EXPECT_EQ(regDeleteValue(key, "missing"), kErrorFileNotFound);
}

// Texts are stored with one terminating zero, the empty text too; one that
// already ends in a zero gets no second one. Other kinds stay as given.
TEST_F(PlatformRegistry, TextsAreStoredWithTheirTerminator) {
  // `stored` is what the raw read has to show. "%TEMP%" has six characters, so seven bytes are
  // stored, and the empty text still takes one.
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
    std::string stored;
  } cases[] = {
      {"text", kRegSz, "abc", std::string("abc\0", 4)},
      {"empty", kRegSz, "", std::string("\0", 1)},
      {"expand", kRegExpandSz, "%TEMP%", std::string("%TEMP%\0", 7)},
      {"empty expand", kRegExpandSz, "", std::string("\0", 1)},
      {"terminated", kRegSz, std::string("ends\0", 5), std::string("ends\0", 5)},
      {"bytes", kRegBinary, "abc", "abc"},
      {"no bytes", kRegBinary, "", ""},
  };
  for (auto& c : cases) ASSERT_EQ(regSetValueEx(key, c.name, c.type, c.data), 0) << c.name;
  for (auto& c : cases) expectValue(regQueryValueRaw, c.name, c.type, c.stored);
}

// What another program stored comes back, and goes back, byte for byte:
// a text's terminator, or the lack of one, and zero bytes inside it.
TEST_F(PlatformRegistry, RawValuesKeepEveryByte) {
  const struct {
    const char* name;
    std::uint32_t type;
    std::string data;
    const char* text;  // what the text read gives
  } cases[] = {
      {"terminated", kRegSz, std::string("theirs\0", 7), "theirs"},
      {"inner zeros", kRegSz, std::string("a\0b\0", 4), "a"},
      {"bare", kRegSz, "no terminator", "no terminator"},
      {"expand", kRegExpandSz, std::string("%TEMP%\0", 7), "%TEMP%"},
      {"empty", kRegSz, "", ""},
      {"multi", kRegMultiSz, std::string("a\0b\0\0", 5), nullptr},
      {"bytes", kRegBinary, std::string("\x00\xff\x00", 3), nullptr},
  };
  // The raw write adds no terminator, so "bare" has to come back without one, where regSetValueEx
  // would have added it.
  for (auto& c : cases) ASSERT_EQ(regSetValueRaw(key, c.name, c.type, c.data), 0) << c.name;
  for (auto& c : cases) {
    expectValue(regQueryValueRaw, c.name, c.type, c.data);
    if (!c.text) continue;
    std::uint32_t type = 0;
    std::string data;
    ASSERT_EQ(regQueryValueEx(key, c.name, &type, &data), 0) << c.name;
    // The text read stops at the first zero byte: "a\0b\0" is four bytes in the raw read and only
    // "a" here.
    EXPECT_EQ(data, c.text) << c.name;
  }
  std::uint32_t type = 0;
  std::string data;
  EXPECT_EQ(regQueryValueRaw(key, "missing", &type, &data), kErrorFileNotFound);
}

TEST_F(PlatformRegistry, KeysOpenCreateAndDelete) {
  KeyHandle sub = 0;
  std::uint32_t disposition = 0;
  // Creates both levels in one call; the disposition speaks of the last one, B.
  ASSERT_EQ(regCreateKeyEx(key, "A\\B", kKeyAllAccess, &sub, &disposition), 0);
  EXPECT_EQ(disposition, kRegCreatedNewKey);
  regCloseKey(sub);
  // Another spelling opens the same key, and the listing below still shows "A" as it was first
  // created.
  ASSERT_EQ(regCreateKeyEx(key, "a\\b", kKeyAllAccess, &sub, &disposition), 0);
  EXPECT_EQ(disposition, kRegOpenedExistingKey);
  regCloseKey(sub);
  EXPECT_EQ(regOpenKeyEx(key, "A\\Missing", kKeyRead, &sub), kErrorFileNotFound);
  std::string child;
  EXPECT_EQ(regEnumKey(key, 0, &child), 0);
  EXPECT_EQ(child, "A");
  EXPECT_EQ(regEnumKey(key, 1, &child), kErrorNoMoreItems);
  // B has to go before A, because a key with subkeys cannot be deleted.
  EXPECT_EQ(regDeleteKey(key, "A\\B"), 0);
  EXPECT_EQ(regDeleteKey(key, "A\\B"), kErrorFileNotFound);
  EXPECT_EQ(regDeleteKey(key, "A"), 0);
}

TEST_F(PlatformRegistry, ReadOnlyHandlesRefuseWrites) {
  KeyHandle ro = 0;
  // A second handle to the key that SetUp opened with full access. The refusal below therefore
  // comes from the rights of this handle and not from the key.
  ASSERT_EQ(regOpenKeyEx(kHkeyCurrentUser, name, kKeyRead, &ro), 0);
  EXPECT_EQ(regSetValueEx(ro, "v", kRegSz, "x"), kErrorAccessDenied);
  regCloseKey(ro);
}

}  // namespace
