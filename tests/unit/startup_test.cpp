// Start-up as a whole: command line to mode, over the fake platform.
#include "driver/startup.h"

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_state.h"
#include "platform/fake/fake.h"
#include "run/set_options.h"
#include "tests/unit/archive_synthetic_pe.h"

namespace {

class Startup : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    commandLineOptions = CommandLineOptions();
    setOwnPath("");
  }
  void TearDown() override {
    commandLineOptions = CommandLineOptions();
    archiveLocation.ownFile.Close();
  }

  // Runs the program with the given command line; returns the exit code.
  int run(const std::string& commandLine) {
    fake::machine().commandLine = commandLine;
    try {
      runStub();
    } catch (const fake::ProcessExit& exit) {
      return static_cast<int>(exit.code);
    }
    return -1;
  }
  std::string lastBoxText() {
    const auto& boxes = fake::messageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }
};

TEST_F(Startup, UsageMessagesEndTheRun) {
  struct Case {
    const char* commandLine;
    const char* text;  // how the box text begins
  } cases[] = {
      // An uninstallation is told the uninstaller's switches.
      {"C:\\Setup\\setup.exe /Uninstall", "Product name required\r\n\r\nUsage:\r\nsetup.exe [/a] /u:\"name\"\r\n"},
      {"C:\\Setup\\setup.exe /u /zap", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nsetup.exe [/a] /u:"},
      {"C:\\Setup\\setup.exe /zap /u:X", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nsetup.exe [/a] /u:"},
      {"\"C:\\Setup\\setup.exe\" /u", "Product name required\r\n"},
      {"C:\\Setup\\setup.exe x", "Unexpected command line parameter:\nx\r\n\r\nUsage:\r\n"},
      {"C:\\Setup\\setup.exe /zap", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\n"},
      {"C:\\Setup\\setup.exe /r:run.exe", "Illegal command line atom:\nr:run.exe\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    SetUp();
    EXPECT_EQ(run(c.commandLine), 1);
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(lastBoxText().substr(0, std::string(c.text).size()), c.text);
    EXPECT_EQ(fake::messageBoxes().back().caption, "FATAL ERROR - Vorlune Setup");
    // Nothing was looked at beyond the command line.
    EXPECT_TRUE(ownPath.empty());
  }
}

// Nobody closes a box in automatic mode: the usage text goes to the
// standard error handle and the run ends at once, with /a anywhere on the
// line.
TEST_F(Startup, UsageInAutomaticModeShowsNoBox) {
  struct Case {
    const char* commandLine;
    const char* text;  // how the text begins
  } cases[] = {
      {"C:\\U\\Uninstall.exe /a /u", "Product name required\r\n\r\nUsage:\r\nUninstall.exe [/a] /u:\"name\"\r\n"},
      {"C:\\U\\Uninstall.exe /u:X /zap /a", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nUninstall.exe [/a] /u:"},
      {"C:\\Setup\\setup.exe /a /zap", "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nsetup.exe [/a] [/b1:"},
      {"C:\\Setup\\setup.exe /a x", "Unexpected command line parameter:\nx\r\n\r\nUsage:\r\nsetup.exe [/a] [/b1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    SetUp();
    std::string program = c.commandLine;
    fake::machine().moduleFileName = program.substr(0, program.find(' '));
    EXPECT_EQ(run(c.commandLine), 1);
    EXPECT_TRUE(fake::messageBoxes().empty());
    const std::string& written = fake::machine().standardError;
    EXPECT_EQ(written.substr(0, std::string(c.text).size()), c.text);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
  }
}

// The installed uninstaller is the program without its archive: whatever
// its command line, its usage text lists its own switches.
TEST_F(Startup, AProgramWithoutArchiveShowsTheUninstallersUsage) {
  const synthetic_pe::Pe pe =
      synthetic_pe::make(synthetic_pe::standardSections({{".reloc", std::string(0x200, 'L'), 0x4000}}, 3));
  fake::putFile("C:\\Setup\\setup.exe", pe.bytes);
  EXPECT_EQ(run("C:\\Setup\\setup.exe /zap"), 1);
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(lastBoxText(), "Illegal command line atom:\nzap\r\n\r\nUsage:\r\nsetup.exe [/a] /u:\"name\"\r\n\r\n"
                           "/a                  \tAutomatic mode.\r\n/u:\"name\"\tUninstall product by name.");
}

TEST_F(Startup, InstallModeWithoutArchiveShowsTheNotice) {
  // A program image with the usual sections and no archive.
  const synthetic_pe::Pe pe =
      synthetic_pe::make(synthetic_pe::standardSections({{".reloc", std::string(0x200, 'L'), 0x4000}}, 3));
  fake::putFile("C:\\Setup\\setup.exe", pe.bytes);
  fake::setModuleImage(std::string(0x5000, '\0'));
  EXPECT_EQ(run("\"C:\\Setup\\setup\" /a /d:\"C:\\My Dir\""), 1);
  EXPECT_TRUE(automaticMode);
  EXPECT_EQ(installDir, "C:\\My Dir");
  EXPECT_EQ(ownPath, "C:\\Setup\\setup.EXE");
  ASSERT_FALSE(fake::messageBoxes().empty());
  EXPECT_NE(lastBoxText().find("There is no installation archive present."), std::string::npos) << lastBoxText();
}

}  // namespace
