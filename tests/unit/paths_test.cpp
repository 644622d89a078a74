// Path-name rules, one table: each row applies one rule to one input.
#include <gtest/gtest.h>

#include <string>

#include "sg_core/paths.h"

namespace {

// Runs path functions from one table, where a row names a rule, packs its arguments into one
// string and gives the result as text. The parameterized test hands each row to apply, which
// splits the input, calls the function and turns numbers and booleans into strings, so one
// comparison serves all rules. A new rule therefore needs an enumerator, a case in apply and its
// rows. Two plain tests at the end check comparison and blank names directly.
enum class Rule {
  LastSeparator,
  FileNameStart,
  FolderPart,
  FileNamePart,
  ExtensionPosition,
  ReplaceExtension,    // input "name|ext"
  AddExtensionIfNone,  // input "name|ext"; result "<name> <0|1>"
  RemoveExtension,
  JoinPath,            // input "first|second"
  DriveRoot,
  DriveLetter,         // "" for none
  IsValidPathName,     // input "flags|path"
  IsAbsolutePath,
  SamePath,            // input "a|b"
  TrimBlanks,
};

struct PathCase {
  Rule rule;
  const char* input;
  const char* expected;
};

// Cuts at the first bar only: "0|a|b" gives "0" and "a|b", which is how a bar gets into a path
// under test. Without a bar, find returns npos and npos + 1 wraps to 0, so both parts are the
// whole text.
std::pair<std::string, std::string> split(const std::string& text) {
  std::size_t bar = text.find('|');
  return {text.substr(0, bar), text.substr(bar + 1)};
}

std::string apply(Rule rule, const std::string& input) {
  // The split runs for every rule, but rules with one argument use input instead. The parts and s
  // are local copies because some functions edit their argument in place and the result is then
  // read from it.
  auto [a, b] = split(input);
  std::string s = input;
  switch (rule) {
    case Rule::LastSeparator: return std::to_string(LastSeparator(input));
    case Rule::FileNameStart: return std::to_string(FileNameStart(input));
    case Rule::FolderPart: return FolderPart(input);
    case Rule::FileNamePart: return FileNamePart(input);
    case Rule::ExtensionPosition: return std::to_string(ExtensionPosition(input));
    case Rule::ReplaceExtension: ReplaceExtension(a, b); return a;
    case Rule::AddExtensionIfNone: {
      // The flag becomes part of the text so that a row checks both results: "readme|txt" gives
      // "readme.txt 1", while "readme.doc|txt" stays as it is and gives "readme.doc 0".
      bool added = AddExtensionIfNone(a, b);
      return a + (added ? " 1" : " 0");
    }
    case Rule::RemoveExtension: RemoveExtension(s); return s;
    case Rule::JoinPath: return JoinPath(a, b);
    case Rule::DriveRoot: return DriveRoot(input);
    case Rule::DriveLetter: {
      // A zero character means no drive letter. It must become an empty string, since a string
      // holding one NUL has length 1 and would not equal "".
      char c = DriveLetter(input);
      return c ? std::string(1, c) : std::string();
    }
    // The first part is the flags number and the second the path. std::stoul throws when it finds
    // no number, so each row of this rule must start with digits.
    case Rule::IsValidPathName: return IsValidPathName(b, static_cast<unsigned>(std::stoul(a))) ? "1" : "0";
    case Rule::IsAbsolutePath: return IsAbsolutePath(input) ? "1" : "0";
    case Rule::SamePath: return SamePath(a, b) ? "1" : "0";
    case Rule::TrimBlanks: return TrimBlanks(input);
  }
  // Reached only when the rule has no case above. No row expects "?", so a forgotten case shows up
  // as a failed comparison.
  return "?";
}

// Positions count from 0 and -1 means none: "C:\a\b" has separators at 2 and 4, giving 4, and the
// colon in "C:x" counts as one at 1. A dot before the last separator belongs to a folder, so
// "a.b\c" has no extension. FolderPart drops the closing separator except at a drive root. In the
// IsValidPathName rows, flag 1 admits "*" but not "?", flag 2 admits both, and flag 4 ignores
// blanks and line breaks around the path.
const PathCase kPathCases[] = {
    {Rule::LastSeparator, "C:\\a\\b", "4"},
    {Rule::LastSeparator, "C:x", "1"},
    {Rule::LastSeparator, "name", "-1"},
    // A ";" outside quotes ends the path part; inside quotes it does not.
    {Rule::LastSeparator, "C:\\a\\prog.exe;x\\y", "4"},
    {Rule::LastSeparator, "\"C:\\a;b\\c\"", "7"},
    {Rule::LastSeparator, ";\\x", "-1"},
    {Rule::FileNameStart, "C:\\a\\b.txt", "5"},
    {Rule::FileNameStart, "C:b.txt", "2"},
    {Rule::FileNameStart, "b.txt", "0"},
    {Rule::FolderPart, "C:\\x", "C:\\"},
    {Rule::FolderPart, "C:\\a\\b", "C:\\a"},
    {Rule::FolderPart, "C:x", "C:"},
    {Rule::FolderPart, "bare.txt", ""},
    {Rule::FolderPart, "C:\\", "C:\\"},
    {Rule::FolderPart, "\\\\server\\share\\f", "\\\\server\\share"},
    {Rule::FolderPart, "C:\\a\\b\\", "C:\\a\\b"},
    {Rule::FileNamePart, "C:\\a\\b.txt", "b.txt"},
    {Rule::FileNamePart, "C:b.txt", "b.txt"},
    {Rule::FileNamePart, "C:\\a\\", ""},
    {Rule::FileNamePart, "plain", "plain"},
    {Rule::ExtensionPosition, "a.b\\c", "-1"},
    {Rule::ExtensionPosition, "a.b\\c.d.txt", "7"},
    {Rule::ExtensionPosition, "file.", "4"},
    {Rule::ExtensionPosition, "file", "-1"},
    {Rule::ReplaceExtension, "C:\\x\\SGT1.tmp|bat", "C:\\x\\SGT1.bat"},
    {Rule::ReplaceExtension, "readme|.txt", "readme.txt"},
    {Rule::ReplaceExtension, "a.b\\c|txt", "a.b\\c.txt"},
    {Rule::ReplaceExtension, "|txt", ""},
    {Rule::AddExtensionIfNone, "readme|txt", "readme.txt 1"},
    {Rule::AddExtensionIfNone, "readme.doc|txt", "readme.doc 0"},
    {Rule::AddExtensionIfNone, "|txt", " 0"},
    {Rule::RemoveExtension, "C:\\a.b\\c.txt", "C:\\a.b\\c"},
    {Rule::RemoveExtension, "C:\\a.b\\c", "C:\\a.b\\c"},
    {Rule::JoinPath, "C:\\a|b.txt", "C:\\a\\b.txt"},
    {Rule::JoinPath, "C:\\a\\|b.txt", "C:\\a\\b.txt"},
    {Rule::JoinPath, "C:\\a\\|\\b.txt", "C:\\a\\b.txt"},
    {Rule::JoinPath, "C:\\a|\\b.txt", "C:\\a\\b.txt"},
    {Rule::JoinPath, "C:|b.txt", "C:b.txt"},
    {Rule::JoinPath, "|b.txt", "b.txt"},
    {Rule::JoinPath, "C:\\a|", "C:\\a"},
    {Rule::DriveRoot, "C:\\Program Files", "C:\\"},
    {Rule::DriveRoot, "d:file", "d:"},
    {Rule::DriveRoot, "\\\\server\\share", ""},
    {Rule::DriveRoot, "1:\\x", ""},
    {Rule::DriveLetter, "c:\\x", "C"},
    {Rule::DriveLetter, "Z:", "Z"},
    {Rule::DriveLetter, "1:\\x", ""},
    {Rule::DriveLetter, "\\\\s\\x", ""},
    {Rule::IsValidPathName, "0|\\\\server\\share\\x", "1"},
    {Rule::IsValidPathName, "0|C:\\Program Files", "1"},
    {Rule::IsValidPathName, "0|C:\\a\\\\b", "0"},
    {Rule::IsValidPathName, "0|C:\\\\a", "0"},
    {Rule::IsValidPathName, "0|C:a*b", "0"},
    {Rule::IsValidPathName, "0|1:\\x", "0"},
    {Rule::IsValidPathName, "0|", "0"},
    {Rule::IsValidPathName, "0|\"\"", "0"},
    {Rule::IsValidPathName, "0|\"C:\\a b\\c\"", "1"},
    {Rule::IsValidPathName, "0|C:\\a:b", "0"},
    {Rule::IsValidPathName, "0|a;b", "0"},
    {Rule::IsValidPathName, "0|a/b", "0"},
    {Rule::IsValidPathName, "0|a<b", "0"},
    {Rule::IsValidPathName, "0|a|b", "0"},
    {Rule::IsValidPathName, "0|C:\\a?.txt", "0"},
    {Rule::IsValidPathName, "1|C:\\*.txt", "1"},
    {Rule::IsValidPathName, "1|C:\\a?.txt", "0"},
    {Rule::IsValidPathName, "2|C:\\a?.*", "1"},
    {Rule::IsValidPathName, "3|C:\\a?.*", "1"},
    {Rule::IsValidPathName, "0| C:\\x ", "0"},  // the drive must come first
    {Rule::IsValidPathName, "4|  \t", "0"},
    {Rule::IsValidPathName, "4|\r\nC:\\x\t", "1"},
    {Rule::IsValidPathName, "0|\r\nC:\\x", "0"},
    {Rule::IsAbsolutePath, "C:\\x", "1"},
    {Rule::IsAbsolutePath, "  c:\\x", "1"},
    {Rule::IsAbsolutePath, "\\\\server\\x", "1"},
    {Rule::IsAbsolutePath, "C:x", "0"},
    {Rule::IsAbsolutePath, "\\x", "0"},
    {Rule::IsAbsolutePath, "x\\y", "0"},
    {Rule::IsAbsolutePath, "", "0"},
    {Rule::SamePath, "C:\\Windows\\|c:\\windows", "1"},
    {Rule::SamePath, "C:\\Windows\\\\\\|C:\\WINDOWS", "1"},
    {Rule::SamePath, "C:\\Windows|C:\\Windows2", "0"},
    {Rule::SamePath, "|\\", "1"},
    {Rule::TrimBlanks, " \t C:\\a b \r\n", "C:\\a b"},
    {Rule::TrimBlanks, "\r\n\t ", ""},
    {Rule::TrimBlanks, "x", "x"},
    // Only blanks, tabs, CR and LF count; other control bytes stay.
    {Rule::TrimBlanks, "\v x \f", "\v x \f"},
};

class PathRuleTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathRuleTest, GivesExpectedResult) {
  const PathCase& c = GetParam();
  // The input is printed because the generated test name carries only the row's index, not its
  // content.
  EXPECT_EQ(apply(c.rule, c.input), c.expected) << "input: " << c.input;
}

// Makes one test from each array element, so a new row needs no other change here.
INSTANTIATE_TEST_SUITE_P(Table, PathRuleTest, testing::ValuesIn(kPathCases));

TEST(PathRules, EqualsIgnoringCaseIsAsciiOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("a.TXT", "A.txt"));
  EXPECT_FALSE(EqualsIgnoringCase("a.txt", "a.txt "));
  // Bytes above 0x7F must match exactly. These two are the small and capital a-umlaut in Latin-1,
  // which a locale-aware comparison could treat as equal.
  EXPECT_FALSE(EqualsIgnoringCase("\xe4", "\xc4"));
}

TEST(PathRules, IsBlankName) {
  EXPECT_TRUE(IsBlankName(""));
  EXPECT_TRUE(IsBlankName(" \t\r\n"));
  EXPECT_FALSE(IsBlankName(" x "));
}

}  // namespace
