// The installation log: the section text, when it is written, what the user
// is told at the end, the append retries and showing the log.
#include <gtest/gtest.h>

#include <string>

#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/ui.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/set_options.h"

namespace {

// Fills the fields that the cases share and leaves the three that decide which optional lines
// appear to the caller.
LogHeader header(bool uninstallSupport, bool reinstall, const char* version) {
  LogHeader h;
  h.productName = "Demo";
  h.date = "15-Jan-2024 10:00:00a";
  h.uninstallSupport = uninstallSupport;
  h.reinstall = reinstall;
  h.installDir = "C:\\Program Files\\Demo";
  h.productVersion = version;
  return h;
}

// The install type line appears only with uninstall support, so the third case has none although
// it is a reinstall. The product version line is dropped when the version is blank, not only when
// it is empty. The last case shows that the other lines stay even without values.
TEST(InstallLogText, HeaderLines) {
  struct Case {
    LogHeader h;
    const char* text;
  } cases[] = {
      {header(true, false, "1.2"),
       "\r\nInstallation log for: Demo\r\nInstall date: 15-Jan-2024 10:00:00a\r\nInstall type: New\r\n"
       "Install location: C:\\Program Files\\Demo\r\nInstaller version: 20.0\r\nProduct version: 1.2\r\n\r\n"},
      {header(true, true, ""),
       "\r\nInstallation log for: Demo\r\nInstall date: 15-Jan-2024 10:00:00a\r\nInstall type: Reinstall\r\n"
       "Install location: C:\\Program Files\\Demo\r\nInstaller version: 20.0\r\n\r\n"},
      {header(false, true, " \t"),
       "\r\nInstallation log for: Demo\r\nInstall date: 15-Jan-2024 10:00:00a\r\n"
       "Install location: C:\\Program Files\\Demo\r\nInstaller version: 20.0\r\n\r\n"},
      {LogHeader(),
       "\r\nInstallation log for: \r\nInstall date: \r\nInstall location: \r\nInstaller version: 20.0\r\n\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(installLogHeader(c.h), c.text);
}

// Details are set off from the header by one extra empty line, and the problems follow them
// directly. When the details are blank, both they and that extra line are left out, so the
// problems come straight after the header.
TEST(InstallLogText, DetailLinesFollowAnEmptyLineUnlessBlank) {
  LogHeader h = header(false, false, "");
  std::string head = installLogHeader(h);
  EXPECT_EQ(installLogSection(h, "a >>> b\r\n", "Problem\r\n\r\n"), head + "\r\na >>> b\r\nProblem\r\n\r\n");
  for (const char* blank : {"", " ", "\r\n\t \r\n"})
    EXPECT_EQ(installLogSection(h, blank, "Problem\r\n\r\n"), head + "Problem\r\n\r\n");
  EXPECT_TRUE(isLogTextBlank(" \t\r\n"));
  EXPECT_FALSE(isLogTextBlank(" x "));
}

// --- Writing the log on the fake machine --------------------------------------

const char* const kLogPath = "C:\\Program Files\\Demo\\uninst\\Install.LOG";
// Counts calls of the summary page hook. It is at file level so that the hook's lambda, which has
// no captures, can reach it.
int summaryPages = 0;

// Stands in for the language table. 40 and 41 are the question and caption after problems, 42 and
// 43 the text and caption of the completion notice. String 43 is also the closing line of a
// section in the log. Other numbers give an empty string.
std::string testString(int n) {
  switch (n) {
    case 40: return "There were problems. View %s?";
    case 41: return "Problems";
    case 42: return "Demo has been installed.";
    case 43: return "Installation complete";
    default: return std::string();
  }
}

class InstallLog : public ::testing::Test {
 protected:
  // Tests that loop over a table call this again for each row, so it must set up everything a row
  // could have changed: settings, globals, hooks, the fake machine and the page counter.
  void SetUp() override {
    fake::reset();
    settings = Settings();
    commandLineOptions = CommandLineOptions();
    installDir = "C:\\Program Files\\Demo";
    productName = "Demo";
    settings.UninstallSubdir = "uninst";
    settings.DisplayVersion = "1.0";
    fake::makeFolder("C:\\Program Files\\Demo\\uninst");
    logText.clear();
    errorText.clear();
    reportLanguageString = testString;
    // With no hook for yes/no questions, the question comes up as an ordinary message box, which
    // the tests can count and answer through the fake.
    reportAskYesNo = nullptr;
    summaryPages = 0;
    reportRunSummaryPage = [] { ++summaryPages; };
  }
  void TearDown() override {
    reportLanguageString = nullptr;
    reportRunSummaryPage = nullptr;
    logText.clear();
    errorText.clear();
  }
  void flag1(std::uint32_t mask) { settings.ProductFlags.setWord1(mask, true); }
  static std::string log() { return fake::fileContent(kLogPath); }
  // The size check comes first because the subtraction is unsigned: with a tail longer than the
  // text it would wrap to a huge position.
  static bool ends(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
};

TEST_F(InstallLog, PathJoinsInstallFolderAndUninstallSubfolder) {
  EXPECT_EQ(installLogPath(), kLogPath);
  // An empty subfolder must not leave a doubled backslash in the path.
  settings.UninstallSubdir.clear();
  EXPECT_EQ(installLogPath(), "C:\\Program Files\\Demo\\Install.LOG");
}

TEST_F(InstallLog, NoInstallationFolderYetWritesNoFileAnywhere) {
  // Before the folder step the log has no place: joined with an empty
  // folder its name would point into the current folder (C:\Setup here).
  struct Case {
    const char* subfolder;
    bool notifyUser;
    const char* problems;
    std::size_t boxes;  // the completion notice stays; no offer to view a log
  } cases[] = {
      {"", false, "\r\nINSTALLER CRASHED!\r\nDescription: \r\n", 0},  // the crash hook's call
      {"uninst", false, "\r\nINSTALLER CRASHED!\r\nDescription: \r\n", 0},
      {"", true, "Problem\r\n\r\n", 0},
      {"", true, "", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    installDir.clear();
    settings.UninstallSubdir = c.subfolder;
    // Writing is forced on, so a missing log can only be due to the missing folder. The folder
    // made next is where a relative path would lead, and the prepared answer would open a log if
    // one were offered.
    flag1(kWord1AlwaysWriteLog);
    fake::makeFolder("C:\\Setup\\uninst");
    fake::answerMessageBoxes({plat::kIdYes});
    const std::string before = fake::listTree();
    EXPECT_EQ(installLogPath(), "");
    // The arguments are whether this is a reinstall, whether to tell the user, and the text of the
    // problems. Comparing the whole file tree catches a log written under any name or folder.
    writeInstallLog(false, c.notifyUser, c.problems);
    EXPECT_EQ(fake::listTree(), before) << c.subfolder << c.notifyUser << c.problems;
    EXPECT_EQ(fake::messageBoxes().size(), c.boxes) << c.subfolder << c.notifyUser << c.problems;
    // With no path there is nothing to open, so neither the shell nor the Notepad fallback may be
    // started.
    viewInstallLog();
    EXPECT_TRUE(fake::shellExecuteCalls().empty());
    EXPECT_TRUE(fake::processStarts().empty());
  }
}

TEST_F(InstallLog, CleanRunWithoutAlwaysWriteShowsCompletionAndWritesNothing) {
  // Details alone are no reason to write the log. It takes the always-write setting or a problem.
  logText = "a >>> b\r\n";
  writeInstallLog(false, true, errorText);
  EXPECT_FALSE(fake::exists(kLogPath));
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "Demo has been installed.");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "Installation complete");
  EXPECT_EQ(fake::messageBoxes()[0].style, plat::kMbOk | plat::kMbIconInformation);
}

TEST_F(InstallLog, AlwaysWriteAppendsSectionEndingInCompletionCaption) {
  flag1(kWord1AlwaysWriteLog);
  flag1(kWord1UninstallSupport);
  logText = "a >>> b\r\n";
  writeInstallLog(true, true, errorText);
  std::string text = log();
  EXPECT_EQ(text.rfind("\r\nInstallation log for: Demo\r\nInstall date: 15-Jan-2024 10:00:00a\r\nInstall type: Reinstall\r\n", 0), 0u)
      << text;
  // The three line breaks in a row are the end of the version line, the empty line that closes the
  // header, and the empty line that precedes the details.
  EXPECT_TRUE(ends(text, "Product version: 1.0\r\n\r\n\r\na >>> b\r\nInstallation complete\r\n\r\n")) << text;
  EXPECT_EQ(fake::messageBoxes().size(), 1u);
}

TEST_F(InstallLog, TwoRunsGiveTwoSections) {
  flag1(kWord1AlwaysWriteLog);
  writeInstallLog(false, true, "");
  std::string first = log();
  writeInstallLog(false, true, "");
  std::string both = log();
  // Both runs have the same input, so their sections are equally long. Twice the length, with a
  // header at the start of the second half, proves that the second run appended and did not
  // overwrite.
  ASSERT_EQ(both.size(), 2 * first.size());
  EXPECT_EQ(both.substr(first.size()).rfind("\r\nInstallation log for: Demo\r\n", 0), 0u);
}

// The always-write flag is not set here: the problem by itself causes the log to be written. Both
// answers leave the same file, and only Yes opens it.
TEST_F(InstallLog, ProblemsAreWrittenAndTheUserIsAskedToViewTheLog) {
  struct Case {
    int answer;
    bool opened;
  } cases[] = {{plat::kIdYes, true}, {plat::kIdNo, false}};
  for (const Case& c : cases) {
    SetUp();
    errorText = "Failed to create directory X: denied\r\n\r\n";
    fake::answerMessageBoxes({c.answer});
    writeInstallLog(false, true, errorText);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].text, std::string("There were problems. View ") + kLogPath + "?");
    EXPECT_EQ(fake::messageBoxes()[0].caption, "Problems");
    EXPECT_TRUE(ends(log(), "\r\n\r\nFailed to create directory X: denied\r\n\r\n"));
    // The completion caption closes only a section without problems.
    EXPECT_EQ(log().find("Installation complete"), std::string::npos);
    EXPECT_EQ(fake::shellExecuteCalls().size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(fake::shellExecuteCalls()[0].file, kLogPath);
    }
  }
}

TEST_F(InstallLog, AnswerIsForgottenWhenTheLogCannotBeWritten) {
  errorText = "Problem\r\n\r\n";
  // The question is still asked once, but a Yes must not open a log that this run failed to write.
  // Neither the shell nor Notepad may start.
  fake::failOn("createFile", "Install.LOG", plat::kErrorAccessDenied);
  fake::answerMessageBoxes({plat::kIdYes});
  writeInstallLog(false, true, errorText);
  EXPECT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_TRUE(fake::shellExecuteCalls().empty());
  EXPECT_TRUE(fake::processStarts().empty());
}

// Automatic mode affects only what the user sees. Both sections are written in full, the clean one
// with its completion line and the other with its problem text.
TEST_F(InstallLog, AutomaticModeAsksAndShowsNothing) {
  automaticMode = true;
  flag1(kWord1AlwaysWriteLog);
  writeInstallLog(false, true, "");
  EXPECT_TRUE(ends(log(), "Installation complete\r\n\r\n"));
  writeInstallLog(false, true, "Problem\r\n\r\n");
  EXPECT_TRUE(ends(log(), "Problem\r\n\r\n"));
  EXPECT_TRUE(fake::messageBoxes().empty());
  EXPECT_EQ(summaryPages, 0);
}

// Suppressing the message wins over everything. Otherwise the summary page replaces the box when
// there is a target to open or a command to run, unless a restart is required, which brings the
// box back. For example, readme.txt alone gives one page and no box, and with a restart required
// one box and no page.
TEST_F(InstallLog, CompletionNoticeChoice) {
  struct Case {
    const char* finishOpen;
    const char* finishRun;
    std::uint32_t flags;
    int pages;
    std::size_t boxes;
  } cases[] = {
      {"", "", 0, 0, 1},
      {"readme.txt", "", 0, 1, 0},
      {"", "app.exe", 0, 1, 0},
      {"readme.txt", "", kWord1RestartRequired, 0, 1},
      {"readme.txt", "", kWord1NoCompletionMessage, 0, 0},
      {"", "", kWord1NoCompletionMessage, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    settings.FinishOpenTarget = c.finishOpen;
    settings.FinishRunCommand = c.finishRun;
    settings.ProductFlags.setWord1(c.flags, true);
    flag1(kWord1AlwaysWriteLog);
    writeInstallLog(false, true, "");
    EXPECT_EQ(summaryPages, c.pages) << c.finishOpen << c.finishRun << c.flags;
    EXPECT_EQ(fake::messageBoxes().size(), c.boxes) << c.finishOpen << c.finishRun << c.flags;
    // The caption closes the section whichever notice was given.
    EXPECT_TRUE(ends(log(), "Installation complete\r\n\r\n"));
  }
}

TEST_F(InstallLog, CrashCallWritesWithoutTellingTheUser) {
  // With notification off there is no box and no completion line, yet the problem text alone is
  // enough to get the log written.
  writeInstallLog(false, false, "\r\nINSTALLER CRASHED!\r\nDescription: \r\n");
  EXPECT_TRUE(fake::messageBoxes().empty());
  EXPECT_TRUE(ends(log(), "\r\nINSTALLER CRASHED!\r\nDescription: \r\n"));
  EXPECT_EQ(log().find("Installation complete"), std::string::npos);
}

// --- appendToFile -------------------------------------------------------------

TEST_F(InstallLog, AppendRetriesFailedWritesUpToTenAttempts) {
  struct Case {
    int failures;
    bool ok;
  } cases[] = {{0, true}, {1, true}, {9, true}, {10, false}};
  for (const Case& c : cases) {
    SetUp();
    fake::putFile("C:\\Temp\\a.log", "old\r\n");
    // The fake fails exactly this many writes and then lets them through. Nine failures therefore
    // succeed on the tenth attempt, while ten use up all attempts and leave the old content as it
    // was.
    fake::failOn("writeFile", "a.log", plat::kErrorDiskFull, c.failures);
    std::uint32_t before = plat::getTickCount();
    EXPECT_EQ(appendToFile("C:\\Temp\\a.log", "new\r\n"), c.ok) << c.failures;
    EXPECT_EQ(fake::fileContent("C:\\Temp\\a.log"), c.ok ? "old\r\nnew\r\n" : "old\r\n") << c.failures;
    // 100 ms between attempts, none after the last.
    int waits = c.failures < 10 ? c.failures : 9;
    // One failure costs 100 ms, nine cost 900 ms, and ten also cost 900 ms because there is no
    // wait after the last attempt.
    EXPECT_EQ(plat::getTickCount() - before, 100u * waits) << c.failures;
    // The file must be closed on success and after giving up alike.
    EXPECT_EQ(fake::openHandleCount(), 0u);
  }
}

TEST_F(InstallLog, AppendFailsAtOnceWhenTheFileCannotBeOpened) {
  EXPECT_FALSE(appendToFile("", "x"));
  // The failure is good for one open only. If opening were retried, the second try would succeed
  // and create the file, so the false result and the missing file together show that it is not.
  fake::failOn("createFile", "a.log", plat::kErrorAccessDenied, 1);
  EXPECT_FALSE(appendToFile("C:\\Temp\\a.log", "x"));
  EXPECT_FALSE(fake::exists("C:\\Temp\\a.log"));
  // A missing folder is not created. A missing file in an existing folder is, as the last call
  // shows.
  EXPECT_FALSE(appendToFile("C:\\Missing\\a.log", "x"));
  EXPECT_TRUE(appendToFile("C:\\Temp\\a.log", "x"));
  EXPECT_EQ(fake::fileContent("C:\\Temp\\a.log"), "x");
}

// --- viewInstallLog -------------------------------------------------------------

TEST_F(InstallLog, ViewOpensWithTheShellInTheProgramFolder) {
  viewInstallLog();
  ASSERT_EQ(fake::shellExecuteCalls().size(), 1u);
  const fake::ShellExecuteCall& call = fake::shellExecuteCalls()[0];
  EXPECT_EQ(call.verb, "");
  EXPECT_EQ(call.file, kLogPath);
  EXPECT_EQ(call.folder, "C:\\Setup");
  EXPECT_EQ(call.showCommand, 1);
  EXPECT_TRUE(fake::processStarts().empty());
}

// ShellExecute reports success with values above 32, so 33 ends the matter. Only result 5 earns a
// second try with elevation. The scripted result holds for that try too, so it also ends in
// Notepad, as 2 and 31 do directly.
TEST_F(InstallLog, ViewRetriesWithRunasThenFallsBackToNotepad) {
  struct Case {
    std::intptr_t result;
    std::size_t shellCalls;
    bool notepad;
  } cases[] = {{5, 2, true}, {2, 1, true}, {31, 1, true}, {33, 1, false}};
  for (const Case& c : cases) {
    SetUp();
    fake::scriptShellExecute("Install.LOG", c.result);
    viewInstallLog();
    ASSERT_EQ(fake::shellExecuteCalls().size(), c.shellCalls) << c.result;
    if (c.shellCalls == 2) {
      EXPECT_EQ(fake::shellExecuteCalls()[1].verb, "runas");
    }
    ASSERT_EQ(fake::processStarts().size(), c.notepad ? 1u : 0u) << c.result;
    if (c.notepad) {
      // The path is quoted because it contains blanks, which would otherwise split it into several
      // arguments.
      EXPECT_EQ(fake::processStarts()[0].commandLine, std::string("notepad.exe \"") + kLogPath + "\"");
    }
  }
}

}  // namespace
