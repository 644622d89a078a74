// The PATH line of autoexec.bat: text rules and the file.
#include "actions/path_line.h"

#include "tests/unit/actions_fixture.h"

namespace {

// Checks the PATH-line edits at two levels. The text functions work on plain strings from
// before/changed/after tables, while the file actions work on the fake C:\autoexec.bat. Both
// levels share kLine as the expected line, and its closing CR LF belongs to each comparison.
const char kLine[] = "PATH=%PATH%;C:\\App\r\n";

TEST(PathLineText, AddOnceIgnoringCase) {
  struct Case {
    std::string before;
    bool changed;
    std::string after;
  } cases[] = {
      {"", true, kLine},
      {"@echo off\r\n", true, std::string("@echo off\r\n") + kLine},
      {"@echo off", true, std::string("@echo off\r\n") + kLine},
      {"rem\n", true, std::string("rem\n") + kLine},
      {"path=%path%;c:\\app\r\n", false, "path=%path%;c:\\app\r\n"},
  };
  // The function edits its argument, so each row works on a copy and c.before stays intact for the
  // failure message. "@echo off" gets a CR LF before the new line; "rem\n" already ends in a break
  // and gets none.
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_EQ(AddPathLineToText(text, kLine), c.changed) << c.before;
    EXPECT_EQ(text, c.after) << c.before;
  }
}

TEST(PathLineText, RemoveFirstOccurrenceOrTheLineWithoutItsBreak) {
  struct Case {
    std::string before;
    bool changed;
    std::string after;
  } cases[] = {
      {std::string("a\r\n") + kLine + "b\r\n" + kLine, true, std::string("a\r\nb\r\n") + kLine},
      {"a\r\nPATH=%PATH%;C:\\APP", true, "a\r\n"},
      {"a\r\n", false, "a\r\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    EXPECT_EQ(RemovePathLineFromText(text, kLine), c.changed) << c.before;
    EXPECT_EQ(text, c.after) << c.before;
  }
}

class PathLine : public ActionsTest {};

// The second add must find the line and change nothing. Removal leaves the CR LF that the add put
// after "@echo off", so the file does not return to its first bytes.
TEST_F(PathLine, AddTwiceThenRemove) {
  fake::putFile("C:\\autoexec.bat", "@echo off");
  AddPathLine();
  AddPathLine();
  EXPECT_EQ(fake::fileContent("C:\\autoexec.bat"), std::string("@echo off\r\n") + kLine);
  EXPECT_EQ(RemovePathLine(), "");
  EXPECT_EQ(fake::fileContent("C:\\autoexec.bat"), "@echo off\r\n");
  EXPECT_EQ(errorText, "");
}

TEST_F(PathLine, AddCreatesAMissingFileRemoveLeavesItAlone) {
  // A failed removal reports through its return value, whereas a failed add reports through
  // errorText.
  EXPECT_EQ(RemovePathLine(),
            "Unable to modify C:\\autoexec.bat.  You will need to manually remove C:\\App from the PATH "
            "environment variable.\r\n\r\n");
  EXPECT_FALSE(fake::exists("C:\\autoexec.bat"));
  AddPathLine();
  EXPECT_EQ(fake::fileContent("C:\\autoexec.bat"), kLine);
}

TEST_F(PathLine, UnwritableFileGivesTheMessage) {
  fake::failOn("createFile", "autoexec", 5);
  AddPathLine();
  EXPECT_EQ(errorText,
            "Unable to modify C:\\autoexec.bat.  You will need to manually add C:\\App to the PATH "
            "environment variable.\r\n\r\n");
}

}  // namespace
