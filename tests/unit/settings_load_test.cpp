// The installer's settings load over the (fake) running system.
#include <gtest/gtest.h>

#include "archive/checksum.h"
#include "archive/settings_load.h"
#include "builder/settings_writer.h"
#include "platform/fake/fake.h"
#include "run/set_options.h"
#include "tests/unit/settings_test_blocks.h"

namespace {

// Runs loadSettings on blocks made by the real writer and checks the process-wide variables it
// fills, with a fake system underneath. Those variables outlive a test, so SetUp puts them back to
// their defaults before each one. A test then sets the fake machine and the service callbacks,
// builds bytes with block() and loads them with their checksum. The folder functions are tested
// separately, without the fixture.
class SettingsLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    commandLineOptions = CommandLineOptions();
    settings = Settings();
    settingsServices = SettingsServices();
    fsRedirectionDisabled = false;
  }
  // Drops the callbacks a test installed, so that they cannot run in tests outside this fixture.
  void TearDown() override { settingsServices = SettingsServices(); }

  // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value; after
  // a refusal the test is marked failed but goes on.
  static std::string block(const Settings& s) {
    std::string out, error;
    EXPECT_TRUE(writeSettings(s, &out, &error)) << error;
    return out;
  }
};

}  // namespace

TEST_F(SettingsLoad, FillsTheProcessWideSettingsAndOptions) {
  Settings s = settings_test::fullSettings();
  s.ProductFlags.setWord1(kWord1AutomaticMode, true);
  s.ProductFlags.setWord2(kWord2Target64Bit, true);
  // The 64-bit flag takes effect only on a wow64 machine, so both are set here.
  fake::machine().wow64 = true;
  // Static, so the lambda can count without a capture. The separate assignment resets it if the
  // test runs again in the same process.
  static int windows = 0;
  windows = 0;
  settingsServices.createBackgroundWindow = [](const Settings&) { ++windows; };
  settingsServices.commonFilesFolder = [] { return std::string("C:\\Program Files (x86)\\Common Files"); };
  settingsServices.resolveRelative = [](const std::string& p, const std::string& b) { return b + "\\" + p; };

  std::string bytes = block(s);
  SettingsStream stream(bytes);
  loadSettings(&stream, ArchiveChecksum(bytes), 1 << 20);

  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(automaticMode);
  EXPECT_EQ(productName, "Product");
  EXPECT_EQ(uninstallName, "ProductKey");
  EXPECT_TRUE(fsRedirectionDisabled);
  EXPECT_TRUE(settings.ProductFlags.word2Has(kWord2Target64Bit));
  // The service's folder loses its " (x86)", and resolveRelative then joins the relative path to
  // it with a backslash.
  EXPECT_EQ(settings.SharedPath, "C:\\Program Files\\Common Files\\Shared\\Path");
  EXPECT_EQ(settings.Languages.LanguageNames.size(), 3u);
}

// SetUp has reset the fake machine and wow64 is not set here. The flag is cleared, but
// Requested64Bit still records that the block asked for it.
TEST_F(SettingsLoad, NoRedirectionOnA32BitSystemClearsTheBit) {
  Settings s = settings_test::fullSettings();
  s.ProductFlags.setWord2(kWord2Target64Bit, true);
  std::string bytes = block(s);
  SettingsStream stream(bytes);
  loadSettings(&stream, ArchiveChecksum(bytes), 1 << 20);
  EXPECT_FALSE(fsRedirectionDisabled);
  EXPECT_FALSE(settings.ProductFlags.word2Has(kWord2Target64Bit));
  EXPECT_TRUE(settings.Requested64Bit);
}

TEST_F(SettingsLoad, DamagedBlockEndsTheRunWithItsCode) {
  std::string bytes = block(settings_test::fullSettings());
  SettingsStream stream(bytes);
  try {
    loadSettings(&stream, ArchiveChecksum(bytes) ^ 1, 1 << 20);
    // Reached only if loadSettings returns; the fake process exit is an exception and skips this
    // line.
    FAIL() << "a damaged block must end the run";
  } catch (const fake::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 1u);
  }
  // Must be an ASSERT, since back() on an empty list is undefined.
  ASSERT_FALSE(fake::messageBoxes().empty());
  EXPECT_NE(fake::messageBoxes().back().text.find("25"), std::string::npos) << fake::messageBoxes().back().text;
}

TEST(SettingsFolderBases, X86RemovedAsEachDefaultWantsIt) {
  EXPECT_EQ(commonFilesFor64Bit("C:\\Program Files (x86)\\Common Files"), "C:\\Program Files\\Common Files");
  // Only the first " (x86)" goes, together with its leading space, and the match is
  // case-sensitive.
  EXPECT_EQ(commonFilesFor64Bit("C:\\A (x86)\\B (x86)"), "C:\\A\\B (x86)");
  EXPECT_EQ(commonFilesFor64Bit("C:\\A (X86)"), "C:\\A (X86)");
  EXPECT_EQ(programFilesFor64Bit("C:\\Program Files (x86)"), "C:\\Program Files");
  // Here the text is removed only at the very end of the path, so a subfolder after it leaves the
  // path unchanged.
  EXPECT_EQ(programFilesFor64Bit("C:\\Program Files (x86)\\Sub"), "C:\\Program Files (x86)\\Sub");
  EXPECT_EQ(programFilesFor64Bit("C:\\Programs (X86)"), "C:\\Programs (X86)");
  EXPECT_EQ(programFilesFor64Bit(""), "");
}
