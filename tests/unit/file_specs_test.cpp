// File specifications resolved over the fake file system, and the
// relative-path rule they use.
#include "sg_core/file_specs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"

namespace {

// Puts a comma in front of an item only once the text is non-empty, so an empty list reads as "",
// and so would a list of one empty string.
std::string joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& s : list) out += (out.empty() ? "" : ",") + s;
  return out;
}

// ResolveRelative rewrites the path in place and returns whether the base was used. Blanks around
// both texts are dropped, and each leading ".." takes one folder off the base: "..\..\x" against
// C:\A\B\C goes to C:\A\B, then C:\A, and gives C:\A\x. The path can change even when the answer
// is false, as "  " becomes "".
TEST(ResolveRelative, Rules) {
  struct Case {
    const char* path;
    const char* base;
    // The return value. It is false when the path already stands alone, when it is blank, or when
    // the base has no folder to start from, such as "C:" or "relative\base".
    bool combined;
    const char* result;
  } cases[] = {
      {"x.txt", "C:\\App", true, "C:\\App\\x.txt"},
      {"x.txt", "C:\\App\\", true, "C:\\App\\x.txt"},
      {"  x.txt \t", "  C:\\App", true, "C:\\App\\x.txt"},
      {"sub\\x.txt", "C:\\App", true, "C:\\App\\sub\\x.txt"},
      {"..\\Other\\x.txt", "C:\\App", true, "C:\\Other\\x.txt"},
      {"..\\..\\x", "C:\\A\\B\\C", true, "C:\\A\\x"},
      {"..\\..\\..\\x", "C:\\App", true, "C:\\x"},  // a drive root is its own parent
      {"..\\x", "C:\\", true, "C:\\x"},
      {"..\\x", "\\\\srv\\share\\dir", true, "\\\\srv\\share\\x"},
      {"..\\x", "\\\\srv\\share", true, "\\\\srv\\x"},
      {"..\\..\\x", "\\\\srv\\share", true, "\\\\srv\\..\\x"},
      {"..\\..\\x", "\\\\srv\\share\\dir", true, "\\\\srv\\x"},
      {"..\\..\\..\\x", "\\\\srv\\share\\dir", true, "\\\\srv\\..\\x"},  // no parent above \\srv
      {"..\\x", "\\a\\b", true, "\\a\\x"},
      {"..\\..\\x", "\\a", true, "\\x"},
      {"\\x", "C:\\App", true, "C:\\x"},
      {"\\x", "\\\\srv\\share", false, "\\x"},
      {"\\x", "\\folder", false, "\\x"},
      {"\\\\srv\\x", "C:\\App", false, "\\\\srv\\x"},
      {"\\\\srv\\x", "", false, "\\\\srv\\x"},
      {"D:name", "C:\\App", true, "D:\\App\\name"},
      {"D:name", "C:\\App\\", true, "D:\\App\\name"},
      {"D:\\abs", "C:\\App", false, "D:\\abs"},
      {"x", "\\folder", true, "\\folder\\x"},
      {"x", "relative\\base", false, "x"},
      {"x", "C:", false, "x"},
      {"x", "   ", false, "x"},
      {"", "C:\\App", false, ""},
      {"  ", "C:\\App", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " against " << c.base);
    // A copy, because the call writes its result into the string it is given.
    std::string path = c.path;
    EXPECT_EQ(ResolveRelative(path, c.base), c.combined);
    EXPECT_EQ(path, c.result);
  }
}

class FileSpecs : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    // The content lengths matter to the size totals below: 2 bytes here, then 4 for b.tmp, 8 for
    // e.tmp and 0 for d.tmp.
    fake::putFile("C:\\App\\a.tmp", "12");
    fake::putFile("C:\\App\\b.tmp", "1234");
    fake::putFile("C:\\App\\c.txt", "x");
    // This also creates a folder whose own name matches *.tmp. A search must not list it as a
    // file, but a recursive one must still go into it.
    fake::putFile("C:\\App\\folder.tmp\\e.tmp", "12345678");
    fake::putFile("C:\\App\\sub\\d.tmp", "");
    fake::putFile("C:\\App\\sub\\deep\\y.dat", "");
    fake::putFile("C:\\App\\sub\\x.dat", "");
    fake::putFile("C:\\App\\sub\\z.dat", "");
    fake::putFile("C:\\Other\\x.txt", "");
  }
};

// Specifications are split at semicolons, line breaks and NUL characters, and empty ones are
// skipped. A file found twice is listed once, whatever its letter case. In a semicolon list, a
// specification without a folder continues in the folder of the one before: "sub\*.dat;*.tmp"
// finds sub\d.tmp, not a.tmp. The NUL row passes its length, 12 + 1 + 14 = 27, because a plain
// literal would end at the NUL.
TEST_F(FileSpecs, Resolve) {
  struct Case {
    std::string text, defaultFolder;
    const char* expected;
  } cases[] = {
      {"*.tmp", "C:\\App", "C:\\App\\a.tmp,C:\\App\\b.tmp"},  // the folder folder.tmp is not listed
      {"C:\\App\\sub\\*.dat /s", "C:\\Other", "C:\\App\\sub\\x.dat,C:\\App\\sub\\z.dat,C:\\App\\sub\\deep\\y.dat"},
      {"*.tmp /s", "C:\\App", "C:\\App\\a.tmp,C:\\App\\b.tmp,C:\\App\\folder.tmp\\e.tmp,C:\\App\\sub\\d.tmp"},
      {"*.tmp /S", "C:\\App",  // the search itself takes " /S" in any case
       "C:\\App\\a.tmp,C:\\App\\b.tmp,C:\\App\\folder.tmp\\e.tmp,C:\\App\\sub\\d.tmp"},
      {"C:\\App\\*.tmp;*.txt", "C:\\Other", "C:\\App\\a.tmp,C:\\App\\b.tmp,C:\\App\\c.txt"},
      {"C:\\App\\*.txt;;C:\\Other\\*.txt", "", "C:\\App\\c.txt,C:\\Other\\x.txt"},
      {"C:\\App\\A.TMP\r\nc:\\app\\a.tmp", "", "C:\\App\\a.tmp"},
      {"C:\\App\\*.tmp\n*.tmp\r\n\r\nC:\\App\\b.tmp", "C:\\App", "C:\\App\\a.tmp,C:\\App\\b.tmp"},
      {std::string("C:\\App\\c.txt\0C:\\Other\\x.txt", 27), "", "C:\\App\\c.txt,C:\\Other\\x.txt"},
      {"  \t*.txt  \r\n", "C:\\App", "C:\\App\\c.txt"},
      {"*.txt", "..\\App", "C:\\App\\c.txt"},  // a relative default folder is taken in the current one
      {"*.exe", "", "C:\\Setup\\setup.exe"},   // no default folder: the current one
      {"..\\Other\\*.txt", "C:\\App", "C:\\Other\\x.txt"},
      {"sub\\*.dat", "C:\\App", "C:\\App\\sub\\x.dat,C:\\App\\sub\\z.dat"},  // its folder is taken once
      {"sub\\*.dat;*.tmp", "C:\\App", "C:\\App\\sub\\x.dat,C:\\App\\sub\\z.dat,C:\\App\\sub\\d.tmp"},
      {"*.xyz", "C:\\App", ""},
      {"C:\\Missing\\*.*", "C:\\App", ""},
      {"", "C:\\App", ""},
      {"\r\n\r\n", "C:\\App", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh for each case, since ResolveFileSpecs adds to the list it is given.
    std::vector<std::string> out;
    ResolveFileSpecs(c.text, out, c.defaultFolder);
    EXPECT_EQ(joined(out), c.expected);
  }
}

TEST_F(FileSpecs, AppendsToTheCallersList) {
  std::vector<std::string> out = {"kept"};
  ResolveFileSpecs("C:\\App\\c.txt", out, "");
  EXPECT_EQ(joined(out), "kept,C:\\App\\c.txt");
}

TEST_F(FileSpecs, ListFilesTotalsSizesAndPumpsMessages) {
  // The hook below captures nothing, so its counters need static storage. They are set again at
  // the start because statics outlive one run of the test.
  static int pumps = 0;
  static int lastLimit = 0;
  pumps = 0;
  fileSearchMessagePump = [](int limit) {
    ++pumps;
    lastLimit = limit;
  };
  // Unlike ResolveFileSpecs, ListFiles replaces the list, so "old" must be gone afterwards.
  std::vector<std::string> list = {"old"};
  // The total is 2 + 4 = 6 bytes; the folder folder.tmp adds nothing.
  EXPECT_EQ(ListFiles(list, false, "C:\\App\\*.tmp"), 6u);
  EXPECT_EQ(joined(list), "C:\\App\\a.tmp,C:\\App\\b.tmp");
  EXPECT_EQ(pumps, 1);
  EXPECT_EQ(lastLimit, 100);  // a bounded pump: a flood of messages cannot hold the search up
  // The recursive total is 2 + 4 + 8 + 0 = 14 bytes. The flag alone asks for the subfolders here,
  // without " /s" in the text.
  EXPECT_EQ(ListFiles(list, true, "C:\\App\\*.tmp"), 14u);
  EXPECT_EQ(pumps, 1 + 4);  // C:\App, folder.tmp, sub, sub\deep
  // The hook is process-wide, so it is taken out again before other tests search.
  fileSearchMessagePump = nullptr;
}

}  // namespace
