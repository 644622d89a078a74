// The Windows builder's file names: UTF-8 inside, UTF-16 at the system,
// and back. Runs under Wine (build/winbuilder).
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "builder/file_io.h"
#include "builder/host_files.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* utf8;
  std::wstring wide;
};

// ASCII, two-, three- and four-byte sequences.
const NameCase kRoundTrips[] = {
    {"plain.txt", L"plain.txt"},
    {"M\xC3\xBCller \xC3\x84", L"M\u00FCller \u00C4"},
    {"\xE2\x82\xAC.txt", L"\u20AC.txt"},
    {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
    {"C:\\Ordner\\Gr\xC3\xBC\xC3\x9F" "e.txt", L"C:\\Ordner\\Gr\u00FC\u00DFe.txt"},
};

TEST(WindowsHostNames, Utf8AndUtf16RoundTrip) {
  for (const NameCase& c : kRoundTrips) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(builder::hostPath(c.utf8).native(), c.wide);
    EXPECT_EQ(builder::utf8Path(fs::path(c.wide)), c.utf8);
  }
}

// Bytes that are not UTF-8 (an ANSI name, a cut sequence, an overlong form,
// a surrogate) become U+FFFD instead of ending the builder.
TEST(WindowsHostNames, BytesThatAreNotUtf8BecomeReplacements) {
  const struct {
    const char* bytes;
    std::wstring wide;
  } cases[] = {
      {"M\xFCller", L"M\uFFFDller"},
      {"a\xC3", L"a\uFFFD"},
      {"\xC0\xAFx", L"\uFFFDx"},
      {"\xED\xA0\x80x", L"\uFFFDx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(builder::hostPath(c.bytes).native(), c.wide);
  }
  EXPECT_EQ(builder::utf8Path(fs::path(std::wstring(L"a\xD800" L"b"))), "a\xEF\xBF\xBD" "b");
}

// A file named beyond the ANSI code page is written, read and dated
// through its UTF-8 name.
TEST(WindowsHostNames, FilesOpenByTheirUtf8Names) {
  const std::string folder = builder::utf8Path(fs::temp_directory_path() / L"vorlune \u0416\u20AC");
  fs::create_directories(builder::hostPath(folder));
  const std::string name = folder + "\\\xD0\x96" "urnal \xF0\x9F\x98\x80.bin";
  const std::string bytes("a\r\nb\n\x1A" "c", 7);
  std::string error;
  ASSERT_TRUE(builder::writeWholeFile(name, bytes, &error)) << error;
  std::string read;
  ASSERT_TRUE(builder::readWholeFile(name, &read, &error)) << error;
  EXPECT_EQ(read, bytes);
  std::time_t seconds = 0;
  ASSERT_TRUE(builder::hostModificationTime(name, &seconds));
  EXPECT_GT(seconds, 0);
  // The name Windows holds is the UTF-16 one, not the UTF-8 bytes read in the ANSI code page.
  EXPECT_TRUE(fs::is_regular_file(builder::hostPath(folder) / L"\u0416urnal \xD83D\xDE00.bin"));
  fs::remove_all(builder::hostPath(folder));
}

TEST(WindowsHostNames, OwnExecutableIsThisProgram) {
  const fs::path self = builder::ownExecutable();
  EXPECT_EQ(self.filename(), fs::path(L"winbuilder_tests.exe"));
  EXPECT_TRUE(fs::is_regular_file(self));
}

}  // namespace

// The wide entry, as vorlune-build.exe has it (the C runtime then knows
// the program's path in UTF-16).
int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
