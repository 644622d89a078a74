// Command batches: the file text, the PAUSE filter, the interpreter line,
// and the run itself on the fake machine.
#include "actions/batch.h"

#include "actions/processes.h"
#include "platform/system.h"
#include "sg_core/paths.h"
#include "tests/unit/actions_fixture.h"

namespace {

// A line is dropped when it holds nothing but PAUSE, in any letter case, with blanks around it and
// at most one @ before it. A word after it or a second @ keeps the line. CR, LF and CR LF all end
// a line on input, and each kept line leaves with CR LF.
TEST(BatchText, PauseFilter) {
  struct Case {
    const char* text;
    const char* kept;
  } cases[] = {
      {"echo a\r\n  @pause  \r\necho b", "echo a\r\necho b\r\n"},
      {"PAUSE\nPause\r@ PAUSE\n\r", ""},
      {"pause now\r\n@@pause\r\n", "pause now\r\n@@pause\r\n"},
      {"\tpause\t\r\n", ""},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPauseLines(c.text), c.kept) << c.text;
}

// The command processor expands percent signs inside a batch file, so a literal one has to be
// doubled. The ampersand needs no escape, because the quotes around the whole assignment keep it
// from splitting the command.
TEST(BatchText, SetLinesKeepValuesLiteral) {
  EXPECT_EQ(BatchSetLine("InstallDir", "D:\\App"), "SET \"InstallDir=D:\\App\"\r\n");
  EXPECT_EQ(BatchSetLine("InstallDir", "C:\\Tom & Jerry\\100%"), "SET \"InstallDir=C:\\Tom & Jerry\\100%%\"\r\n");
}

TEST(BatchText, InterpreterCommandLine) {
  EXPECT_EQ(BatchCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\App\\SETUPBAT.BAT"),
            "\"C:\\Windows\\system32\\cmd.exe\" /e:10000 /c \"\"C:\\App\\SETUPBAT.BAT\"\"");
  // A folder holding & stays one quoted path inside the stripped outer pair.
  EXPECT_EQ(BatchCommandLine("cmd.exe", "C:\\A & B\\SETUPBAT.BAT"),
            "\"cmd.exe\" /e:10000 /c \"\"C:\\A & B\\SETUPBAT.BAT\"\"");
}

class Batch : public ActionsTest {};

// The fake's OEM code page holds ASCII and a few Latin-1 letters (u umlaut
// 0xFC becomes 0x81, sharp s 0xDF becomes 0xE1); o tilde (0xF5) has no OEM
// form there.
TEST_F(Batch, NamesAreWrittenAsTheProcessorReadsThem) {
  struct Case {
    const char* label;
    std::string text, shortName;  // the short name is set only when not empty
    bool exists;
    // The cases follow the order of the choices: ASCII text is left alone, text with an OEM form
    // is converted, then the short name is tried for an existing absolute path, and what is left
    // is written unchanged.
    std::string written;
  } cases[] = {
      {"ASCII stays byte for byte", "C:\\Tools 100% & (x) ^!\\Demo", "", true, "C:\\Tools 100% & (x) ^!\\Demo"},
      {"ASCII never takes the short name", "C:\\Program Files\\Demo", "C:\\PROGRA~1\\Demo", true,
       "C:\\Program Files\\Demo"},
      {"Latin-1 letters are converted", "C:\\M\xFCller Stra\xDF" "e\\Demo", "C:\\MLLER~1\\Demo", true,
       "C:\\M\x81ller Stra\xE1" "e\\Demo"},
      {"no OEM form: the short name", "C:\\Caf\xF5 Bar\\Demo", "C:\\CAF~1\\Demo", true, "C:\\CAF~1\\Demo"},
      {"a short name with letters is converted too", "C:\\\xFC\xF5 Bar", "C:\\\xFC" "1~1", true,
       "C:\\\x81" "1~1"},
      {"no OEM form in the short name either: as it is", "C:\\\xF5\xF5", "C:\\\xF5~1", true, "C:\\\xF5\xF5"},
      {"no OEM form and no short name: as it is", "C:\\Caf\xF5", "", true, "C:\\Caf\xF5"},
      {"missing path: as it is", "C:\\Gone\\Caf\xF5", "", false, "C:\\Gone\\Caf\xF5"},
      {"a relative name is never looked up", "Caf\xF5", "CAF~1", true, "Caf\xF5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Folders and short names of the previous case must not be found by the next one.
    fake::reset();
    // The relative name gets a real folder and a short name too, so its unchanged result comes
    // from being relative and not from a missing folder.
    if (c.exists) fake::makeFolder(IsAbsolutePath(c.text) ? c.text : "C:\\Setup\\" + c.text);
    if (!c.shortName.empty()) fake::setShortName(c.text, c.shortName);
    EXPECT_EQ(BatchNameText(c.text), c.written);
  }
}

TEST_F(Batch, SetLinesAreWrittenInTheOemCodePage) {
  // Both steps apply to one value: the u umlaut becomes its OEM byte 0x81 and the percent sign is
  // doubled.
  EXPECT_EQ(BatchSetLine("InstallDir", "C:\\M\xFCller 100%"), "SET \"InstallDir=C:\\M\x81ller 100%%\"\r\n");
  installDir = "C:\\Caf\xE9";
  fake::makeFolder(installDir);
  // rfind with position 0 gives 0 exactly when the text begins with the pattern, so this checks
  // the start of the file and not just that the lines occur somewhere.
  EXPECT_EQ(BatchFileText(installDir, "echo \xE9\r\n", false).rfind("@echo off\r\nSET \"InstallDir=C:\\Caf\x82\"\r\n", 0),
            0u);
  // The author's own lines are left exactly as written.
  EXPECT_NE(BatchFileText(installDir, "echo \xE9\r\n", false).find("\r\necho \xE9\r\n"), std::string::npos);
}

TEST_F(Batch, FileTextBeginsWithTheFolderLines) {
  installDir = "D:\\App";
  std::string text = BatchFileText("D:\\App", "echo x\npause\r", false);
  EXPECT_EQ(text.rfind("@echo off\r\nSET \"InstallDir=D:\\App\"\r\nSET \"InstallDrive=D:\"\r\n"
                       "SET \"UninstallDir=C:\\App\\Uninstall\"\r\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("SET \"InstallerDrive=C:\"\r\n"), std::string::npos);
  for (const char* name : {"SharedDir", "InstallerFilepath", "InstallerDir", "InstallerFilename", "SystemDir",
                           "DeviceDir", "MediaDir", "FavoritesDir", "FavoritesAllDir", "FontDir", "DesktopDir",
                           "DesktopAllDir", "DocumentDir", "DocumentAllDir", "ProgramsDir", "StartMenuDir",
                           "StartMenuAllDir", "SMProgramsDir", "SMProgramsAllDir", "StartupDir", "StartupAllDir",
                           "BootDrive", "CommonDir", "Inetpub", "AppDataDir", "AppDataAllDir", "Version"})
    EXPECT_NE(text.find(std::string("\r\nSET \"") + name + "="), std::string::npos) << name;
  // Variable names ignore letter case on Windows, so a SET line for Temp or WinDir would overwrite
  // the TEMP and WINDIR that the programs started by the batch rely on.
  EXPECT_EQ(text.find("SET \"Temp="), std::string::npos);
  EXPECT_EQ(text.find("SET \"WinDir="), std::string::npos);
  // Unfiltered, the text keeps its PAUSE and gets CR LF everywhere.
  EXPECT_NE(text.find("\r\necho x\r\npause\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "pause\r\n");
  // With no install folder the InstallDir line is left out instead of being set to nothing. The
  // search is case-sensitive, so the UninstallDir line does not match it.
  EXPECT_EQ(BatchFileText("", "x", false).find("InstallDir"), std::string::npos);
  EXPECT_EQ(BatchFileText("D:\\App", "echo x\npause\r", true).find("pause"), std::string::npos);
}

TEST_F(Batch, BlankTextRunsNothing) {
  // Blank text counts as success: there is nothing to do, so neither the batch file nor a process
  // is made.
  EXPECT_TRUE(RunBatch("C:\\App", false, " \r\n\t\r\n"));
  EXPECT_TRUE(fake::processStarts().empty());
  EXPECT_FALSE(fake::exists("C:\\App\\SETUPBAT.BAT"));
}

TEST_F(Batch, RunsTheInterpreterWaitsAndDeletes) {
  fake::makeFolder("C:\\App");
  std::string seen;
  // RunBatch deletes the file before it returns, so its content can be read only while the process
  // runs. The fake calls this function at that time.
  fake::scriptProcess({"SETUPBAT", 0, 0, 500, [&] { seen = fake::fileContent("C:\\App\\SETUPBAT.BAT"); }});
  EXPECT_TRUE(RunBatch("C:\\App", true, "echo hi\r\npause\r\n"));
  ASSERT_EQ(fake::processStarts().size(), 1u);
  const fake::ProcessStart& start = fake::processStarts()[0];
  std::string comspec;
  plat::getEnvironmentVariable("ComSpec", &comspec);
  EXPECT_EQ(start.commandLine, "\"" + comspec + "\" /e:10000 /c \"\"C:\\App\\SETUPBAT.BAT\"\"");
  EXPECT_EQ(start.folder, "C:\\App");
  EXPECT_EQ(start.showWindow, 0);  // hidden
  EXPECT_NE(seen.find("echo hi\r\n"), std::string::npos);
  // The hidden run drops PAUSE, since nobody could press a key in a window that is not shown and
  // the wait would not end.
  EXPECT_EQ(seen.find("pause"), std::string::npos);
  EXPECT_FALSE(fake::exists("C:\\App\\SETUPBAT.BAT"));
}

TEST_F(Batch, VisibleBatchKeepsPauseUnlessAutomatic) {
  fake::makeFolder("C:\\App");
  std::string seen;
  fake::scriptProcess({"SETUPBAT", 0, 0, 0, [&] { seen = fake::fileContent("C:\\App\\SETUPBAT.BAT"); }});
  RunBatch("C:\\App", false, "pause");
  // Unfiltered text without a closing line break gets none added, so the file ends with the word
  // itself.
  EXPECT_EQ(seen.substr(seen.size() - 7), "\r\npause");
  EXPECT_EQ(fake::processStarts().back().showWindow, -1);
  // Automatic mode filters PAUSE from a visible batch as well, because no user is expected to
  // answer it.
  automaticMode = true;
  RunBatch("C:\\App", false, "pause");
  EXPECT_EQ(seen.find("pause"), std::string::npos);
}

TEST_F(Batch, MissingComspecFallsBackToCmd) {
  fake::makeFolder("C:\\App");
  plat::setEnvironmentVariable("ComSpec", "");
  fake::scriptProcess({"SETUPBAT", 0, 0, 0, nullptr});
  RunBatch("C:\\App", false, "echo");
  ASSERT_FALSE(fake::processStarts().empty());
  // Without ComSpec the bare name is used, which leaves it to Windows to find the interpreter.
  EXPECT_EQ(fake::processStarts().back().commandLine.rfind("\"cmd.exe\" /e:10000 /c ", 0), 0u);
}

TEST_F(Batch, UnwritableFileRunsNothingAndFailedStartStillDeletes) {
  EXPECT_FALSE(RunBatch("C:\\Nowhere", false, "echo"));
  EXPECT_TRUE(fake::processStarts().empty());
  fake::makeFolder("C:\\App");
  // The second value is the error that starting the process gives. The batch file has already been
  // written by then, so the failing path has to delete it as well.
  fake::scriptProcess({"SETUPBAT", 2, 0, 0, nullptr});
  EXPECT_FALSE(RunBatch("C:\\App", false, "echo"));
  EXPECT_FALSE(fake::exists("C:\\App\\SETUPBAT.BAT"));
}

class Processes : public ActionsTest {};

TEST_F(Processes, RunProcessResults) {
  // An empty command line is refused with its own error code, so a caller that logs the last error
  // does not report an older one.
  EXPECT_EQ(RunProcess("", kRunWait, ""), kRunNotStarted);
  EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidParameter);
  fake::scriptProcess({"tool", 0, 7, 300, nullptr});
  // The exit code comes back with both ways of waiting. Without kRunWait there is no exit code
  // yet, and a separate value says that the process was started.
  EXPECT_EQ(RunProcess("tool.exe -x", kRunWait | kRunKeepInterfaceAlive, ""), 7u);
  EXPECT_EQ(RunProcess("tool.exe -x", kRunWait, ""), 7u);
  EXPECT_EQ(RunProcess("tool.exe -x", 0, ""), kRunStartedNoWait);
  fake::scriptProcess({"broken", 2, 0, 0, nullptr});
  EXPECT_EQ(RunProcess("broken.exe", kRunWait, ""), kRunNotStarted);
  // Checked once at the end, this covers the waiting, the non-waiting and the failed start: none
  // of them may leave a process or thread handle open.
  EXPECT_EQ(fake::openHandleCount(), 0u);
}

TEST_F(Processes, ShellOpenRetriesWithRunasOnAccessDenied) {
  EXPECT_FALSE(ShellOpen("", "", "", "", 1));
  fake::scriptShellExecute("secret", 5);
  EXPECT_FALSE(ShellOpen("C:\\secret.txt", "", "", "", 1));
  // The empty file name above made no call, so both calls belong to this file: the first is denied
  // with error 5 and the second asks for elevation with runas.
  ASSERT_EQ(fake::shellExecuteCalls().size(), 2u);
  EXPECT_EQ(fake::shellExecuteCalls()[1].verb, "runas");
  EXPECT_FALSE(ShellOpen("C:\\secret.txt", "", "", "print", 1));
  // An explicit print verb adds one call and no retry, since runas would start the file instead of
  // printing it.
  EXPECT_EQ(fake::shellExecuteCalls().size(), 3u);
  EXPECT_TRUE(ShellOpen("C:\\readme.txt", "", "", "Open", 1));
  EXPECT_EQ(fake::shellExecuteCalls().size(), 4u);
}

TEST_F(Processes, GrantFolderRightsOnlyWithItsFlag) {
  fake::makeFolder("C:\\App");
  GrantFolderRights("C:\\App");
  EXPECT_EQ(logText, "");
  const auto& calls = fake::systemCalls();
  // The folder exists, so the missing call and the empty log come from the flag being off and not
  // from a failure.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "grantFolderAccess C:\\App 1"), calls.end());
}

TEST_F(Processes, GrantFolderRightsLogsOutcome) {
  settings.ProductFlags.setWord2(kWord2GrantFullAccess, true);
  GrantFolderRights("C:\\Missing");
  // Only the beginning is compared, because after the code the log goes on with the text of the
  // error. Code 3 is the Windows error for a path that is not found.
  EXPECT_EQ(logText.rfind("Granting rights to directory \"C:\\Missing\"...FAIL code 3: ", 0), 0u) << logText;
  logText.clear();
  fake::makeFolder("C:\\App");
  GrantFolderRights("C:\\App");
  EXPECT_EQ(logText, "Granting rights to directory \"C:\\App\"...OK\r\n");
  const auto& calls = fake::systemCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "grantFolderAccess C:\\App 1"), calls.end());
}

}  // namespace
