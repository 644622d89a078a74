// Uninstall.DAT: what the writer puts in comes back out of the reader, and
// any bytes at all parse without harm.
#include <gtest/gtest.h>

#include "uninstall/entries.h"
#include "uninstall/uninstall_data.h"

namespace {

// Checks the uninstall text in both directions: entries gathered in one global string, a file text
// written from an input structure, and that text parsed back into lists. The fixture empties the
// shared entries before each of its tests, because a folder is taken once and one left from an
// earlier test would make a first add return false. The remaining tests build their own input: one
// writes and reads back, others give hand-written text to the parser. Malformed texts run as a
// table through one parameterized test that compares the lists in full but associations only by
// number.
class EntriesTest : public testing::Test {
 protected:
  void SetUp() override { clearUninstallEntries(); }
};

// The return value tells whether a line was added. A folder differing only in case is refused, a
// repeated file is not, and a drive root is refused as either kind. In the resulting string "~"
// marks a folder, "!" a class key and a bare path a file; the order is that of the calls.
TEST_F(EntriesTest, FoldersOnceInAnyCaseFilesEveryTimeRootsNever) {
  EXPECT_TRUE(addUninstallEntry("C:\\App\\Sub", kUninstallFolder));
  EXPECT_FALSE(addUninstallEntry("c:\\app\\SUB", kUninstallFolder));
  EXPECT_TRUE(addUninstallEntry("C:\\App\\a.txt", kUninstallFile));
  EXPECT_TRUE(addUninstallEntry("C:\\App\\a.txt", kUninstallFile));
  EXPECT_FALSE(addUninstallEntry("C:\\", kUninstallFolder));
  EXPECT_FALSE(addUninstallEntry("C:\\", kUninstallFile));
  EXPECT_TRUE(addUninstallEntry("MyType\\shell", kUninstallClassKey));
  EXPECT_EQ(uninstallEntries, "~C:\\App\\Sub\r\nC:\\App\\a.txt\r\nC:\\App\\a.txt\r\n!MyType\\shell\r\n");
}

TEST(UninstallDataText, RoundTripKeepsEverySection) {
  UninstallDataInput input;
  input.entries = "C:\\App\\a.txt\r\n~C:\\App\\Sub\r\n!Key\\Sub\r\n";
  setNumberedText(input.strings, 10, "Problems:\r\n  %s");  // inner break and leading blanks survive
  setNumberedText(input.strings, 53, "Remove it?   ");     // blanks at the end are lost
  setNumberedText(input.strings, 80, "No");
  input.autoClose.push_back({"Notepad", "Untitled", 2});
  input.autoClose.push_back({"ClassOnly", "", 2});
  input.associationLines = ".abc~!~AbcFile~!~open\r\n.def~!~DefFile~!~edit\r\n";
  input.firewallLines = "8080;Web;3;\r\nC:\\App\\srv.exe;Server;0;0\r\n";
  // A fourth field after the verb makes this line a tracked one, so the round trip covers both
  // forms side by side.
  input.associationLines += ".ghi~!~GhiFile~!~open~!~EeCc\r\n";

  UninstallContent out = parseUninstallData(uninstallDataText(input));
  EXPECT_EQ(out.files, std::vector<std::string>{"C:\\App\\a.txt"});
  EXPECT_EQ(out.folders, std::vector<std::string>{"C:\\App\\Sub"});
  EXPECT_EQ(out.classKeys, std::vector<std::string>{"Key\\Sub"});
  // Gives a missing number the text "(none)", so it can't pass for a stored empty string and a
  // null result is not dereferenced.
  auto text = [&out](int n) {
    const std::string* found = numberedText(out.strings, n);
    return found ? *found : std::string("(none)");
  };
  EXPECT_EQ(text(10), "Problems:\r\n  %s");
  EXPECT_EQ(text(53), "Remove it?");
  EXPECT_EQ(text(80), "No");
  EXPECT_EQ(text(15), "");  // every one of the 22 is stored, empty when missing
  // Only three texts were set, yet the writer puts out its whole fixed set of numbers, so the
  // reader finds 22.
  EXPECT_EQ(out.strings.size(), 22u);
  // The size must be asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(out.autoClose.size(), 2u);
  EXPECT_EQ(out.autoClose[0].WindowClass, "Notepad");
  EXPECT_EQ(out.autoClose[0].WindowTitle, "Untitled");
  EXPECT_EQ(out.autoClose[0].Flags, kAutoCloseBeforeUninstall);
  EXPECT_EQ(out.autoClose[1].WindowClass, "ClassOnly");
  ASSERT_EQ(out.associations.size(), 3u);
  EXPECT_EQ(out.associations[1], (AssociationEntry{".def", "DefFile", "edit"}));
  EXPECT_EQ(out.associations[2], (AssociationEntry{".ghi", "GhiFile", "open", true, "EeCc"}));
  EXPECT_EQ(out.firewallLines, (std::vector<std::string>{"8080;Web;3;", "C:\\App\\srv.exe;Server;0;0"}));
}

// Lines of earlier versions have three fields: they stay untracked (undone
// by the rule for such records). A fourth field, even an empty one, says
// what this version created; each line writes back as it was read.
TEST(UninstallDataText, AssociationLinesOfBothForms) {
  const char* lines[] = {".old~!~OldFile~!~open", ".new~!~NewFile~!~open~!~", ".all~!~AllFile~!~edit~!~EeTtIiSsVvCc"};
  const AssociationEntry expected[] = {{".old", "OldFile", "open", false, ""},
                                       {".new", "NewFile", "open", true, ""},
                                       {".all", "AllFile", "edit", true, "EeTtIiSsVvCc"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(lines[i]);
    // The header has to come first: lines ahead of any section are read as files, folders or class
    // keys.
    UninstallContent out = parseUninstallData(std::string("[Associations]\r\n") + lines[i] + "\r\n");
    ASSERT_EQ(out.associations.size(), 1u);
    EXPECT_EQ(out.associations[0], expected[i]);
    // Writing back must keep the difference between three fields and an empty fourth. ".new" ends
    // in "~!~" and comes back tracked with an empty text; dropping that separator would turn it
    // into an untracked line.
    EXPECT_EQ(associationLine(out.associations[0]), std::string(lines[i]) + "\r\n");
  }
}

TEST(UninstallDataText, OptionalSectionsOnlyWhenTheyHaveLines) {
  std::string text = uninstallDataText(UninstallDataInput());
  // With no entries the text starts with two line breaks (4 characters), then "[Strings]" (9) and
  // its break (2), which makes the 15 compared here.
  EXPECT_EQ(text.substr(0, 15), "\r\n\r\n[Strings]\r\n");
  EXPECT_EQ(text.find("[AutoClose]"), std::string::npos);
  EXPECT_EQ(text.find("[Associations]"), std::string::npos);
  EXPECT_EQ(text.find("[Firewall]"), std::string::npos);
  // A text that was not given still takes its own line: "~10", an empty line, then "~15".
  EXPECT_NE(text.find("~10\r\n\r\n~15\r\n"), std::string::npos);
}

// Keeps zero bytes inside a literal, which the plain conversion to std::string would cut off at
// the first one. N counts the terminating zero too, hence N - 1.
template <std::size_t N>
std::string withZero(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// One input text with all that the parser should make of it. Associations are given as a count,
// since these cases only ask which lines survive.
struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> files, folders, firewall;
  NumberedTexts strings;
  std::size_t associations;
};

class UninstallDataParse : public testing::TestWithParam<ParseCase> {};

TEST_P(UninstallDataParse, Reads) {
  const ParseCase& c = GetParam();
  UninstallContent out = parseUninstallData(c.text);
  EXPECT_EQ(out.files, c.files);
  EXPECT_EQ(out.folders, c.folders);
  EXPECT_EQ(out.firewallLines, c.firewall);
  EXPECT_EQ(out.strings, c.strings);
  EXPECT_EQ(out.associations.size(), c.associations);
}

// Numbers from "~" lines must lie in range: 0, 1001 and -5 are ignored together with the text
// below them, and twenty digits don't wrap into a valid number. "~no 12" still counts as 12. Of
// the four association lines, one lacks its third field, one its first and one has only two, so
// just ".c" remains. The last case expects a path of 6 bytes with a zero in the middle. The names
// become parts of test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Malformed, UninstallDataParse,
    testing::Values(
        ParseCase{"Empty", "", {}, {}, {}, {}, 0},
        ParseCase{"LastLineWithoutBreak", "C:\\a\r\nC:\\b", {"C:\\a", "C:\\b"}, {}, {}, {}, 0},
        ParseCase{"LoneLfAndLfCr", "C:\\a\nC:\\b\n\rC:\\c\r", {"C:\\a", "C:\\b", "C:\\c"}, {}, {}, {}, 0},
        ParseCase{"TrailingBlanksDroppedLeadingKept", "  C:\\a \t\r\n", {"  C:\\a"}, {}, {}, {}, 0},
        ParseCase{"BareTildeIsEmptyFolder", "~\r\n", {}, {""}, {}, {}, 0},
        ParseCase{"HeaderCaseMatters", "[strings]\r\n~10\r\n", {"[strings]"}, {"10"}, {}, {}, 0},
        ParseCase{"StringsThenFirewallKeepsThemApart", "[Strings]\r\n~10\r\nText\r\n[Firewall]\r\n80;W;1;0\r\n",
                  {}, {}, {"80;W;1;0"}, {{10, "Text"}}, 0},
        ParseCase{"NumbersOutOfRangeIgnored", "[Strings]\r\n~0\r\nA\r\n~1001\r\nB\r\n~-5\r\nC\r\n~abc\r\nD\r\n",
                  {}, {}, {}, {}, 0},
        ParseCase{"HugeNumberIgnored", "[Strings]\r\n~99999999999999999999\r\nA\r\n", {}, {}, {}, {}, 0},
        ParseCase{"NumberAfterText", "[Strings]\r\n~no 12\r\nA\r\n", {}, {}, {}, {{12, "A"}}, 0},
        ParseCase{"TextBeforeFirstNumberIgnored", "[Strings]\r\nstray\r\n~5\r\n", {}, {}, {}, {{5, ""}}, 0},
        ParseCase{"LaterStringWins", "[Strings]\r\n~5\r\nA\r\n~5\r\nB", {}, {}, {}, {{5, "B"}}, 0},
        ParseCase{"AssociationWithEmptyPartDropped",
                  "[Associations]\r\n.a~!~T~!~\r\n~!~T~!~open\r\n.b~!~T\r\n.c~!~T~!~open~!~x\r\n", {}, {}, {}, {},
                  1},
        ParseCase{"ZeroBytesAndHighBytes", withZero("C:\\\0x\xff\r\n[Firewall]\r\n\xA9;;\r\n"),
                  {std::string("C:\\\0x\xff", 6)}, {}, {"\xA9;;"}, {}, 0}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

}  // namespace
