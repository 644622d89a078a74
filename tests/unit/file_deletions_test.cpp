// The listed file deletions with their date and size conditions.
#include <gtest/gtest.h>

#include "actions/file_deletions.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"

namespace {

// Tests queue entries with add, which fills the global settings, then run DeleteListedFiles and
// read the outcome from logText, errorText and the fake machine's files. The condition tests skip
// the list and hand a single FileDeletion to DeletionConditionHolds. Patterns without a folder are
// looked up in installDir, which SetUp points at C:\App.
class FileDeletions : public testing::Test {
 protected:
  void SetUp() override {
    settings = Settings();
    logText.clear();
    errorText.clear();
    installDir = "C:\\App";
  }
  // The same reset runs afterwards because these are globals: a queued deletion left behind would
  // still be there for the next code that reads settings.
  void TearDown() override { SetUp(); }

  static void add(const std::string& pattern, std::uint8_t condition = 0, const std::string& value = "",
                  std::int32_t flags = 0) {
    FileDeletion d;
    d.Pattern = pattern;
    d.Condition = condition;
    d.Value = value;
    d.Flags = flags;
    settings.FileDeletions.push_back(d);
  }
  static DateTime at(int y, int m, int d, int hh, int mm, int ss) {
    DateTime t;
    // SetDate takes month, day, year, so the arguments change order here.
    SetDate(t, m, d, y);
    t.hour = hh;
    t.minute = mm;
    t.second = ss;
    return t;
  }
};

TEST_F(FileDeletions, ConditionsOnDateAndSize) {
  const DateTime fileTime = at(2020, 3, 15, 14, 30, 0);
  // 5000000000 - 4294967296 = 705032704, so a size cut to 32 bits would wrongly equal the value in
  // the second row for condition 4.
  const std::uint64_t big = 5000000000ULL;  // beyond 32 bits
  // Conditions 1 and 3 are lower and upper bounds on the file time, 5 and 6 the same on the size,
  // and both ends count: 100 passes "at most 100". Condition 4 wants the exact size. The rows for
  // 0, 7 and 255 hold whatever the value says.
  const struct {
    std::uint8_t condition;
    const char* value;
    std::uint64_t size;
    bool holds;
  } cases[] = {
      {0, "", 1, true},
      {1, "3/15/2020", 1, true},           // dates alone
      {1, "3/16/2020", 1, false},
      {1, "3/15/2020 14:30:00", 1, true},  // with a time of day
      {1, "3/15/2020 14:30:01", 1, false},
      {2, "3/15/2020", 1, true},
      {2, "3/16/2020", 1, false},
      {2, "3/15/2020 14:29", 1, true},
      {3, "3/15/2020", 1, true},
      {3, "3/14/2020", 1, false},
      {3, "3/15/2020 14:29", 1, false},
      {4, "5000000000", big, true},
      {4, "705032704", big, false},  // the size's low 32 bits are not the size
      {5, "5000000000", big, true},
      {5, "5000000001", big, false},
      {6, "4999999999", big, false},
      {6, "100", 100, true},
      {7, "anything", 1, true},
      {255, "", 1, true},
  };
  for (const auto& c : cases) {
    FileDeletion d;
    d.Condition = c.condition;
    d.Value = c.value;
    // The cast prints the condition as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(DeletionConditionHolds(d, fileTime, c.size), c.holds)
        << int(c.condition) << " " << c.value << " " << c.size;
  }
}

TEST_F(FileDeletions, UnparsableDateIsACorruptInstaller) {
  FileDeletion d;
  d.Condition = 2;
  d.Value = "not a date";
  EXPECT_THROW(DeletionConditionHolds(d, at(2020, 1, 1, 0, 0, 0), 0), fake::ProcessExit);
}

TEST_F(FileDeletions, DeletesMatchingFilesAndLogsEach) {
  fake::putFile("C:\\App\\a.tmp", "1");
  fake::putFile("C:\\App\\b.tmp", "22");
  fake::putFile("C:\\App\\keep.txt", "3");
  // Windows refuses to delete a read-only file, and hidden or system files must still be matched
  // by the pattern.
  plat::setFileAttributes("C:\\App\\b.tmp", plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem);
  add("*.tmp");
  DeleteListedFiles();
  EXPECT_FALSE(fake::exists("C:\\App\\a.tmp"));
  EXPECT_FALSE(fake::exists("C:\\App\\b.tmp"));
  EXPECT_TRUE(fake::exists("C:\\App\\keep.txt"));
  EXPECT_NE(logText.find("Deleted file: C:\\App\\a.tmp\r\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find("Deleted file: C:\\App\\b.tmp\r\n"), std::string::npos);
}

TEST_F(FileDeletions, PatternsCarryFolderVariables) {
  fake::putFile("C:\\Windows\\old.ini", "x");
  // The variable leads out of installDir, so the expanded path must be taken as a full path.
  add("%WinDir%\\old.ini");
  DeleteListedFiles();
  EXPECT_FALSE(fake::exists("C:\\Windows\\old.ini"));
}

TEST_F(FileDeletions, LockedFileIsReportedOrScheduledForRestart) {
  fake::putFile("C:\\App\\busy.dll", "x");
  fake::putFile("C:\\App\\later.dll", "x");
  fake::holdOpen("C:\\App\\busy.dll", 0);
  fake::holdOpen("C:\\App\\later.dll", 0);
  add("busy.dll");
  // Flag 0x2 turns a failed deletion into one at the next restart; busy.dll lacks it and is only
  // logged.
  add("later.dll", 0, "", 0x2);
  DeleteListedFiles();
  EXPECT_NE(logText.find("Failed to delete file 'C:\\App\\busy.dll': "), std::string::npos) << logText;
  EXPECT_NE(logText.find("File 'C:\\App\\later.dll' will be deleted after rebooting: "), std::string::npos);
  ASSERT_EQ(fake::pendingRenames().size(), 1u);
  // An empty target is how MoveFileEx records a deletion at restart.
  EXPECT_EQ(fake::pendingRenames()[0].to, "");
  EXPECT_TRUE(settings.ProductFlags.word1Has(kWord1RestartRequired));
  EXPECT_EQ(errorText, "");

  // The list and both held files stay, so the second run repeats the same two entries. The flag
  // has to be cleared first, or the one set by the first run would hide a wrong result.
  settings.ProductFlags = ProductFlags();
  logText.clear();
  fake::failOn("moveFileEx", "", plat::kErrorAccessDenied);
  DeleteListedFiles();
  EXPECT_NE(errorText.find("Failed to register 'C:\\App\\later.dll' for deletion: "), std::string::npos);
  EXPECT_FALSE(settings.ProductFlags.word1Has(kWord1RestartRequired));
}

}  // namespace
