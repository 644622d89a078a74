// The defaults and system actions readSettings applies while it reads.
#include <gtest/gtest.h>

#include <vector>

#include "archive/checksum.h"
#include "archive/settings_reader.h"
#include "builder/settings_writer.h"
#include "tests/unit/settings_test_blocks.h"

using settings_test::fullSettings;

namespace {

// Records every call; folders are fixed texts so results are predictable.
class RecordingEnvironment : public SettingsEnvironment {
 public:
  // The title goes into the entry, so a call list also proves that DisplayTitle had already been
  // read when the window was asked for.
  void createBackgroundWindow(const Settings& s) override {
    calls.push_back("window:" + s.DisplayTitle);
  }
  // The call is logged whatever the answer is. The answer comes from redirectionWorks, so a test
  // can play a system on which the switch fails.
  bool disableFsRedirection() override {
    calls.push_back("redirection");
    return redirectionWorks;
  }
  // The two widths give different log entries as well as different folders, so both the call list
  // and the finished path show which one the reader asked for.
  std::string sharedFolderBase(bool target64) override {
    calls.push_back(target64 ? "shared64" : "shared32");
    return target64 ? "C:\\Common" : "C:\\Common (x86)";
  }
  std::string installFolderBase(bool target64) override {
    calls.push_back(target64 ? "install64" : "install32");
    return target64 ? "C:\\Programs" : "C:\\Programs (x86)";
  }
  // This method, expandFolderVariables and resolveRelative leave no entry in calls. The lists
  // compared below therefore hold only the window, the redirection switch and the two folder
  // bases.
  std::string windowsFolder() override { return "C:\\Windows"; }
  // Replaces the first occurrence of this one variable, with the 32-bit folder whatever the target
  // is. Text without the variable comes back unchanged.
  std::string expandFolderVariables(const std::string& text) override {
    std::string out = text;
    const std::string var = "%ProgramsDir%";
    std::size_t at = out.find(var);
    if (at != std::string::npos) out.replace(at, var.size(), "C:\\Programs (x86)");
    return out;
  }
  // Enough of the real rule for these tests: absolute paths stay.
  std::string resolveRelative(const std::string& path, const std::string& base) override {
    // The size test keeps path[1] in range. With the base "C:\Common", "Shared" becomes
    // "C:\Common\Shared", while "C:\Product" is returned as it is.
    if (path.size() >= 2 && (path[1] == ':' || path[0] == '\\')) return path;
    return base + "\\" + path;
  }

  bool redirectionWorks = true;
  std::vector<std::string> calls;
};

// One write and read of a record, together with the variables the reader reports into. The context
// gets pointers to these members and nothing resets them between reads, so the tests take a fresh
// run for each record.
struct SettingsRun {
  std::string productName;  // the /n option going in
  std::string uninstallName;
  // Input and output like productName: a test may preset it as the command line would, and the
  // read may change it.
  bool automaticMode = false;
  RecordingEnvironment env;
  Settings out;
  int result = -1;

  // Writes the record to a block and reads it back with the read actions on, since
  // applyReadActions stays at its default here. With correctCheck false the block itself is intact
  // and only the expected checksum is off by one, so the comparison is the one thing that can
  // fail.
  int read(const Settings& s, bool correctCheck = true) {
    std::string block, error;
    // An EXPECT, because ASSERT needs a function that returns void. After a failed write the read
    // still runs, on whatever the block holds.
    EXPECT_TRUE(writeSettings(s, &block, &error)) << error;
    SettingsStream stream(block);
    SettingsReadContext context;
    context.settingsCheck = ArchiveChecksum(block) + (correctCheck ? 0 : 1);
    context.ownFileSize = 1 << 20;
    context.productName = &productName;
    context.uninstallName = &uninstallName;
    context.automaticMode = &automaticMode;
    context.environment = &env;
    result = readSettings(&stream, context, &out);
    return result;
  }
};

// A record without the switches that pull in system folders.
Settings plain() {
  // Starts from fullSettings and switches off both flag words and the subtitle. The subtitle
  // texts, the master product and the patch then have no place in the block, so their values are
  // emptied along with the switches.
  Settings s = fullSettings();
  s.ProductFlags = ProductFlags::fromWords(0, 0);
  s.SubtitlePosition = 0;
  s.SubtitleColor = 0;
  s.SubtitleSize = 0;
  s.SubtitleText.clear();
  s.SubtitleFont.clear();
  s.MasterProduct.clear();
  s.UninstallerPatch.clear();
  s.UninstallerPatchOffset = 0;
  return s;
}

}  // namespace

// The description is stored empty, so it takes over the product name in effect: X when the option
// is given, Y when it is not. An empty option counts as not given and is filled from the record.
TEST(SettingsReadActions, ProductNameFromCommandLineWins) {
  Settings s = plain();
  s.ProductName = "Y";
  s.ProductDescription = "";
  SettingsRun withOption;
  withOption.productName = "X";
  ASSERT_EQ(withOption.read(s), kSettingsOk);
  EXPECT_EQ(withOption.productName, "X");
  EXPECT_EQ(withOption.out.ProductName, "Y");  // the field itself is kept
  EXPECT_EQ(withOption.out.ProductDescription, "X");

  SettingsRun without;
  ASSERT_EQ(without.read(s), kSettingsOk);
  EXPECT_EQ(without.productName, "Y");
  EXPECT_EQ(without.out.ProductDescription, "Y");
}

TEST(SettingsReadActions, DefaultsThatFollowTheProductName) {
  struct Case {
    const char* publisher;
    const char* sharedPath;
    const char* startMenu;
    const char* uninstallKey;
    const char* expectedShared;
    const char* expectedStartMenu;
    const char* expectedUninstallName;
  } cases[] = {
      {"P", "", "", "", "P", "P\\X", "X"},
      {"", "", "", " ", "X", "X", "X"},
      {" \t", "", "", "\r\n", "X", " \t\\X", "X"},  // blank publisher: empty only counts for the menu
      {"P", "Own", "Menu", "Key", "Own", "Menu", "Key"},
  };
  // With publisher P and product X, the empty fields become shared path P, menu P\X and uninstall
  // name X. Without a publisher, both the shared path and the menu fall back to X alone. A key
  // made only of blanks, such as "\r\n", counts as no key.
  for (const Case& c : cases) {
    Settings s = plain();
    s.Publisher = c.publisher;
    s.SharedPath = c.sharedPath;
    s.ProductStartMenu = c.startMenu;
    s.UninstallKey = c.uninstallKey;
    SettingsRun run;
    run.productName = "X";
    ASSERT_EQ(run.read(s), kSettingsOk);
    EXPECT_EQ(run.out.SharedPath, c.expectedShared) << c.publisher;
    EXPECT_EQ(run.out.ProductStartMenu, c.expectedStartMenu) << c.publisher;
    EXPECT_EQ(run.uninstallName, c.expectedUninstallName) << c.publisher;
    // The fallback goes into uninstallName alone. The field in the record keeps what was stored,
    // blanks included.
    EXPECT_EQ(run.out.UninstallKey, c.uninstallKey);
  }
}

TEST(SettingsReadActions, SharedPathMadeAbsoluteOnlyWithUninstallSupport) {
  Settings s = plain();
  s.SharedPath = "Shared";
  SettingsRun off;
  ASSERT_EQ(off.read(s), kSettingsOk);
  EXPECT_EQ(off.out.SharedPath, "Shared");

  // From here on the reader resolves the path against the shared folder base, and without the
  // 64-bit flag that is the (x86) one.
  s.ProductFlags.setWord1(kWord1UninstallSupport, true);
  SettingsRun on;
  ASSERT_EQ(on.read(s), kSettingsOk);
  EXPECT_EQ(on.out.SharedPath, "C:\\Common (x86)\\Shared");

  // Added on top of uninstall support, which s still carries from the step before. Without that
  // flag the path would stay relative and the width would not show.
  s.ProductFlags.setWord2(kWord2Target64Bit, true);
  SettingsRun wide;
  ASSERT_EQ(wide.read(s), kSettingsOk);
  EXPECT_EQ(wide.out.SharedPath, "C:\\Common\\Shared");
}

TEST(SettingsReadActions, DefaultInstallDir) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"", "C:\\Programs (x86)\\X"},
      {"Folder", "C:\\Programs (x86)\\Folder"},
      {"<OS>\\Sub", "C:\\Windows\\Sub"},
      {"a<os>b<Os>", "C:\\Programs (x86)\\aC:\\WindowsbC:\\Windows"},
      {"%ProgramsDir%\\App", "C:\\Programs (x86)\\App"},
      {"HKLM\\Software\\P\\Dir", "HKLM\\Software\\P\\Dir"},
      {"HKCU\\Software\\P\\Dir", "HKCU\\Software\\P\\Dir"},
      {"hklm\\Software\\P\\Dir", "C:\\Programs (x86)\\hklm\\Software\\P\\Dir"},
      {"HKLM", "C:\\Programs (x86)\\HKLM"},
      {"<Master>", "<Master>"},
  };
  // "<OS>" is replaced in either case and at each place, and what is still relative then goes
  // below the install base. "a<os>b<Os>" turns into "aC:\WindowsbC:\Windows", whose second
  // character is no colon, so it is joined to the base. A registry path is kept only with the
  // upper-case key and its backslash: "HKLM" alone and "hklm\..." are treated as folder names.
  for (const Case& c : cases) {
    Settings s = plain();
    s.DefaultInstallDir = c.stored;
    SettingsRun run;
    run.productName = "X";
    ASSERT_EQ(run.read(s), kSettingsOk);
    EXPECT_EQ(run.out.DefaultInstallDir, c.expected) << c.stored;
  }
}

// Uninstall support is on so that the shared folder is looked up too, and the call list then shows
// the switch settled before either folder. If redirection cannot be turned off, the 64-bit flag is
// cleared and both lookups use the 32-bit folders, but Requested64Bit still says what the setup
// asked for.
TEST(SettingsReadActions, SixtyFourBitSwitchSettledBeforeTheFolders) {
  for (bool works : {true, false}) {
    Settings s = plain();
    s.ProductFlags.setWord1(kWord1UninstallSupport, true);
    s.ProductFlags.setWord2(kWord2Target64Bit, true);
    SettingsRun run;
    run.env.redirectionWorks = works;
    ASSERT_EQ(run.read(s), kSettingsOk);
    EXPECT_EQ(run.out.ProductFlags.word2Has(kWord2Target64Bit), works);
    EXPECT_TRUE(run.out.Requested64Bit);
    const std::vector<std::string> expected = {"window:Display Title", "redirection",
                                               works ? "shared64" : "shared32", works ? "install64" : "install32"};
    EXPECT_EQ(run.env.calls, expected);
  }
  SettingsRun narrow;
  ASSERT_EQ(narrow.read(plain()), kSettingsOk);
  EXPECT_FALSE(narrow.out.Requested64Bit);
  // The install base is asked for even though the stored folder C:\Product is already absolute.
  // The shared base is not, because plain() has uninstall support off.
  EXPECT_EQ(narrow.env.calls, (std::vector<std::string>{"window:Display Title", "install32"}));
}

// The window entry is present although the read ends in the checksum error, and no folder lookup
// follows it, so a damaged block stops the later actions.
TEST(SettingsReadActions, BackgroundWindowExistsBeforeTheChecksumIsCompared) {
  SettingsRun damaged;
  EXPECT_EQ(damaged.read(plain(), false), kErrorSettingsChecksum);
  EXPECT_EQ(damaged.env.calls, std::vector<std::string>{"window:Display Title"});

  Settings s = plain();
  s.ProductFlags.setWord1(kWord1NoBackgroundWindow, true);
  SettingsRun none;
  EXPECT_EQ(none.read(s, false), kErrorSettingsChecksum);
  EXPECT_TRUE(none.env.calls.empty());
}

// Runs the four pairs of stored flag and preset value. The result is their OR: a preset true
// survives a record without the flag.
TEST(SettingsReadActions, AutomaticModeIsSwitchedOnNeverOff) {
  for (bool flag : {false, true}) {
    for (bool fromCommandLine : {false, true}) {
      Settings s = plain();
      s.ProductFlags.setWord1(kWord1AutomaticMode, flag);
      SettingsRun run;
      run.automaticMode = fromCommandLine;
      ASSERT_EQ(run.read(s), kSettingsOk);
      EXPECT_EQ(run.automaticMode, flag || fromCommandLine);
    }
  }
}

TEST(SettingsReadActions, DerivedValues) {
  Settings s = plain();
  s.TopColor = s.BottomColor = 0x123456;
  // The block layout has no byte for ExpandTarget, so the false set here is lost in writing and
  // the reader turns the value on for both shortcuts.
  s.Shortcuts[0].ExpandTarget = false;
  SettingsRun run;
  ASSERT_EQ(run.read(s), kSettingsOk);
  EXPECT_TRUE(run.out.MonoColor);
  EXPECT_TRUE(run.out.Shortcuts[0].ExpandTarget);
  EXPECT_TRUE(run.out.Shortcuts[1].ExpandTarget);
}

TEST(SettingsReadActions, LanguageTable) {
  Settings s = plain();
  s.Languages.LanguageNames = {"Deutsch", "English", "english", "English", "Dansk"};
  s.Languages.LanguageStrings = {{"a\nb", "c\rd", "e\n\rf", "g\r\nh", "\n\n"}};
  SettingsRun run;
  ASSERT_EQ(run.read(s), kSettingsOk);
  // The match is exact and the last one wins: "English" stands at 1 and 3, and "english" at 2 does
  // not count.
  EXPECT_EQ(run.out.Languages.currentLanguage, 3);
  // A CR and an LF side by side are one break in either order, so "e\n\rf" gets a single CR LF.
  // Two line feeds are two breaks.
  const std::vector<std::string> expected = {"a\r\nb", "c\r\nd", "e\r\nf", "g\r\nh", "\r\n\r\n"};
  EXPECT_EQ(run.out.Languages.LanguageStrings[0], expected);
  EXPECT_EQ(run.out.Languages.LanguageNames, s.Languages.LanguageNames);

  s.Languages.LanguageNames = {"Deutsch", "ENGLISH"};
  // A row holds one text for each language, so the rows are cut to two texts together with the
  // names.
  s.Languages.LanguageStrings = {{"x", "y"}};
  SettingsRun noEnglish;
  ASSERT_EQ(noEnglish.read(s), kSettingsOk);
  EXPECT_EQ(noEnglish.out.Languages.currentLanguage, 0);
}

// The record is chosen so that the actions would leave marks: empty fields that get defaults, a
// folder with "<os>", a lone line feed and the automatic mode flag. With the actions off, the
// values come back as stored and neither the environment nor the caller's variables are touched.
TEST(SettingsReadActions, StoredModeKeepsEveryValue) {
  Settings s = plain();
  s.ProductDescription.clear();
  s.SharedPath.clear();
  s.ProductStartMenu.clear();
  s.DefaultInstallDir = "<os>";
  s.Languages.LanguageStrings[1][0] = "lone\nLF";
  s.ProductFlags.setWord1(kWord1AutomaticMode, true);
  std::string block, error;
  ASSERT_TRUE(writeSettings(s, &block, &error)) << error;

  RecordingEnvironment env;
  std::string productName, uninstallName;
  bool automatic = false;
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = ArchiveChecksum(block);
  context.productName = &productName;
  context.uninstallName = &uninstallName;
  context.automaticMode = &automatic;
  context.environment = &env;
  // SettingsRun leaves this switch at its default, which is why the context is filled in by hand
  // here.
  context.applyReadActions = false;
  Settings out;
  ASSERT_EQ(readSettings(&stream, context, &out), kSettingsOk);
  EXPECT_TRUE(env.calls.empty());
  EXPECT_TRUE(productName.empty());
  EXPECT_TRUE(uninstallName.empty());
  EXPECT_FALSE(automatic);
  EXPECT_TRUE(out.ProductDescription.empty());
  EXPECT_TRUE(out.SharedPath.empty());
  EXPECT_TRUE(out.ProductStartMenu.empty());
  EXPECT_EQ(out.DefaultInstallDir, "<os>");
  EXPECT_EQ(out.Languages.LanguageStrings[1][0], "lone\nLF");
}
