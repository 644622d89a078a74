// The installation sequence over the fake platform, with every phase of the
// other subsystems scripted: the order of the phases, their conditions and
// the questions asked.
#include "actions/associations.h"
#include "actions/fonts.h"
#include "actions/shared_files.h"
#include "driver/sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/data_area.h"
#include "archive/settings.h"
#include "archive/settings_load.h"
#include "driver/exit_actions.h"
#include "driver/phases.h"
#include "driver/restart.h"
#include "driver/saved_files.h"
#include "driver/system_checks.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "run/install_state.h"
#include "run/set_options.h"
#include "uninstall/entries.h"
#include "uninstall/registry_changes.h"
#include "uninstall/uninstall_data.h"

namespace {

// What the scripted phases did, one entry per call, and what they answer.
struct Script {
  // The tests compare these entries as whole strings or by prefix, so the wording a phase passes
  // to note() is part of what they check. Rewording an entry means updating every expectation that
  // quotes it.
  std::vector<std::string> trace;
  bool languagePage = true, greetingPage = true, passwordPage = true, textPage = true;
  // A test lists just the answers that matter. With yesNo = {false} the first question is declined
  // and any later one is accepted.
  std::vector<bool> yesNo, okCancel;  // answers in order; default yes / OK
  bool installed = false;             // isProductInstalled
  std::string masterFolder;
  bool uninstallDataWritten = true;
  bool fontInstalled = false, desktopLink = false;
  bool pictureLoaded = false;
  // Used by the scripted chooseInstallDir when installDir is still empty at that point; a folder
  // set earlier in the run wins over it.
  std::string chosenDir = "C:\\Product";
  // Holds one element per writeInstallLog call, an empty string when there were no problems, so
  // its size also tells how often the log was written.
  std::vector<std::string> logProblems;  // errorText as writeInstallLog saw it
};
// The scripted phases are lambdas without captures and reach their answers and the trace through
// this one object. SetUp replaces it as a whole, so nothing traced before a SetUp call survives
// it.
Script script;

void note(const std::string& entry) { script.trace.push_back(entry); }
// Takes the answer off the front of the list, so the caller's vector shrinks with each question.
// An exhausted list counts as consent, which lets a test that expects no question leave the list
// empty.
bool nextAnswer(std::vector<bool>& answers) {
  if (answers.empty()) return true;
  bool a = answers.front();
  answers.erase(answers.begin());
  return a;
}

// Language string n reads "S<n>"; the ones used as patterns carry a "%s".
std::string languageString(int n) {
  // These two are filled in by the code under test: 12 gives "Needs Addon" for a missing master
  // product and 61 gives "Not on Windows ..." for an excluded system. The fixed "S<n>" form has no
  // place for a name and would hide whether the name was inserted.
  if (n == 12) return "Needs %s";
  if (n == 61) return "Not on %s";
  return "S" + std::to_string(n);
}

InstallationPhases scriptedPhases() {
  InstallationPhases p = realInstallationPhases();
  p.locateArchive = [](const std::string&) { note("locateArchive"); return std::string(); };
  p.readSettings = [](std::string) { note("readSettings"); };
  p.buildUninstallerImage = [] { note("buildUninstallerImage"); };
  p.unpackFirstChunkAhead = [] {};
  p.assembleDataArea = [] { note("assembleDataArea"); };
  p.extractFiles = [] { note("extractFiles"); };
  p.languageString = languageString;
  p.closeListedWindows = [](int bit) { note("closeListedWindows " + std::to_string(bit)); };
  p.runLanguagePage = [] { note("languagePage"); return script.languagePage; };
  p.setBackgroundTitle = [](const std::string& t) { note("backgroundTitle " + t); };
  p.runGreetingPage = [](const std::string& t) { note("greetingPage " + t); return script.greetingPage; };
  p.runPasswordPage = [] { note("passwordPage"); return script.passwordPage; };
  p.runTextPage = [](TextPageKind kind, const std::string& t) {
    note(std::string(kind == TextPageKind::License ? "licensePage " : "readmePage ") + t);
    return script.textPage;
  };
  p.askYesNo = [](const std::string& t, const std::string& c) {
    note("askYesNo " + t + " / " + c);
    return nextAnswer(script.yesNo);
  };
  p.askOkCancel = [](const std::string& t, const std::string& c) {
    note("askOkCancel " + t + " / " + c);
    return nextAnswer(script.okCancel);
  };
  p.chooseInstallDir = [] {
    note("chooseInstallDir");
    if (installDir.empty()) installDir = script.chosenDir;
    fake::makeFolder(installDir);
  };
  p.createProgressWindow = [] { note("createProgressWindow"); };
  p.destroyProgressWindow = [] { note("destroyProgressWindow"); };
  p.setProgressStatus = [](const std::string& t) { note("status " + t); };
  p.setProgressPosition = [](int percent) { note("progress " + std::to_string(percent)); };
  p.restartPhaseTimer = [] {};
  p.waitPhaseDelay = [](int ms) { note("wait " + std::to_string(ms)); };
  p.backgroundPictureLoaded = [] { return script.pictureLoaded; };
  p.saveBackgroundPicture = [](const std::string& path) {
    note("saveBackgroundPicture " + path);
    return false;
  };
  p.grantFolderRights = [](const std::string& f) { note("grantFolderRights " + f); };
  p.runBatch = [](const std::string& folder, bool hidden, const std::string& t) {
    note("runBatch " + folder + (hidden ? " hidden " : " shown ") + t);
    return true;
  };
  p.deleteListedFiles = [] { note("deleteListedFiles"); };
  p.announceFonts = [] { note("announceFonts"); };
  p.forgetPendingOperations = [] { note("forgetPendingOperations"); };
  p.countSharedFiles = [] { note("countSharedFiles"); };
  p.registerComponents = [] { note("registerComponents"); };
  p.createShortcuts = [] { note("createShortcuts"); };
  p.refreshDesktop = [](bool all) { note(std::string("refreshDesktop ") + (all ? "all" : "user")); };
  p.createProductKeys = [] { note("createProductKeys"); };
  p.registerAssociations = [] { note("registerAssociations"); };
  p.addFirewallRules = [] { note("addFirewallRules"); };
  p.addPathLine = [] { note("addPathLine"); };
  p.runProcess = [](const std::string& c, std::uint32_t, const std::string&) {
    note("runProcess " + c);
    return std::uint32_t{0};
  };
  p.shellOpen = [](const std::string& f, const std::string&, const std::string&, const std::string&, int) {
    note("shellOpen " + f);
    return true;
  };
  p.expandFolderVariables = [](std::string t) { return "<" + t + ">"; };
  p.isProductInstalled = [](const std::string& name, std::string& folder) {
    note("isProductInstalled " + name);
    folder = script.masterFolder;
    return script.installed;
  };
  p.writeUninstallRecord = [] { note("writeUninstallRecord"); };
  p.writeUninstallData = [] { note("writeUninstallData"); return script.uninstallDataWritten; };
  p.writeInstallLog = [](bool reinstalled, bool notify, std::string problems) {
    note(std::string("writeInstallLog ") + (reinstalled ? "reinstall" : "new") + (notify ? " notify" : ""));
    script.logProblems.push_back(problems);
  };
  p.viewInstallLog = [] { note("viewInstallLog"); };
  p.fontInstalled = [] { return script.fontInstalled; };
  p.desktopLinkAttempted = [] { return script.desktopLink; };
  p.restartWindows = [] { note("restartWindows"); return true; };
  return p;
}

class Sequence : public testing::Test {
 protected:
  // Besides running before each test, this is called by hand inside the case loops to give every
  // row a fresh start. Whatever a test arranges, flags, answers or replaced phases, must therefore
  // be set after the call, or it is wiped again.
  void SetUp() override {
    fake::reset();
    script = Script();
    commandLineOptions = CommandLineOptions();
    settings = Settings();
    // One language keeps the language page out of the default run. Tests that want the page add a
    // second name.
    settings.Languages.LanguageNames = {"English"};
    // Shows up in the trace as "wait 250", which proves that the waits take their length from the
    // settings.
    settings.PhaseDelay = 250;
    logText.clear();
    errorText.clear();
    dataFolder.clear();
    previousInstall = PreviousInstall();
    reinstall = false;
    clearUninstallEntries();
    openAtExit = runAtExit = viewLogAtExit = false;
    // Installs a fresh set, which also drops any single phase a test or an earlier case had
    // replaced.
    installationPhases = scriptedPhases();
    noteRunOutcome(RunOutcome::Failed);  // as at the start of a process
  }
  void TearDown() override {
    installationPhases = realInstallationPhases();
    settings = Settings();
    commandLineOptions = CommandLineOptions();
    // The hooks the sequence wires must not outlive it into other tests.
    settingsServices = SettingsServices();
    dataAreaUi = DataAreaUi();
    reportLanguageString = nullptr;
    reportOwnerWindow = nullptr;
    reportAskYesNo = nullptr;
    reportRunSummaryPage = nullptr;
    endProcessHooks = EndProcessHooks();
  }

  // Returns a reference into the global settings, so changes apply to the next run directly. SetUp
  // assigns new settings and thereby clears every flag set through it.
  ProductFlags& flags() { return settings.ProductFlags; }

  // Runs the phases after the archive; returns the exit code.
  int run(bool fromArchive = false) {
    // A finished sequence ends the process, which the fake platform turns into a ProcessExit
    // exception carrying the exit code. Catching it here lets the test go on and inspect the
    // trace, files and message boxes the run left behind.
    try {
      // The full entry point first locates the archive and reads the settings, which adds
      // "locateArchive", "readSettings" and "buildUninstallerImage" to the front of the trace. The
      // other one starts with the checks and pages.
      if (fromArchive)
        runInstallation();
      else
        runInstallationPhases();
    } catch (const fake::ProcessExit& exit) {
      return static_cast<int>(exit.code);
    }
    // Reached when the sequence returns without ending the process. No test expects -1, so such a
    // return fails the exit code check.
    return -1;
  }

  // Matches the whole entry, arguments included. traced("greetingPage") would be false even after
  // the page was shown as "greetingPage S1"; use tracedWith when the argument does not matter.
  bool traced(const std::string& entry) const {
    return std::find(script.trace.begin(), script.trace.end(), entry) != script.trace.end();
  }
  // The trace entries that begin with `prefix`.
  std::vector<std::string> tracedWith(const std::string& prefix) const {
    std::vector<std::string> out;
    // Keeps the order of the calls, so comparing the result with a list checks order and count
    // together. An entry shorter than the prefix does not match.
    for (const std::string& e : script.trace)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }
  // Gives an empty string when no box was shown, so callers can compare it with an expected text
  // without checking for a box first.
  std::string lastBox() const {
    const auto& boxes = fake::messageBoxes();
    return boxes.empty() ? std::string() : boxes.back().text;
  }
};

// Turns on the optional steps together so that their places relative to each other are fixed in
// one list. A new phase or a changed progress value has to be entered in that list at its exact
// position.
TEST_F(Sequence, RunsEveryPhaseInItsOrder) {
  flags().setWord1(kWord1UninstallSupport | kWord1AddToPath | kWord1HidePostInstallBatch, true);
  flags().setWord2(kWord2ShowProgressWindow, true);
  settings.UninstallSubdir = "uninstall";
  settings.SharedPath = "C:\\Shared";
  // Together with the addition "one" this becomes "echo pre\r\none": a line break is put in
  // because the batch does not end with one. The post-install batch below already ends with a
  // break and comes out unchanged.
  settings.PreInstallBatch = "echo pre";
  settings.PostInstallBatch = "echo post\r\n";
  // An empty exit batch without an addition still runs, with the text "\r\n". It forms the last
  // entry of the expected list.
  settings.ExitBatch = "";
  commandLineOptions.batchAddition1 = "one";
  script.fontInstalled = true;
  script.desktopLink = true;
  settings.ShortcutMode = 1;
  // The folders exist once the deletions run (and are gone at the end, empty).
  installationPhases.deleteListedFiles = [] {
    // Looks at the folders at the moment of the call, because checking after the run would be too
    // late: both are empty by then and have been removed. The wording of the entry carries the
    // result into the trace.
    note(fake::isFolder("C:\\Product\\uninstall") && fake::isFolder("C:\\Shared") ? "deleteListedFiles in folders"
                                                                                 : "deleteListedFiles");
  };

  EXPECT_EQ(run(true), 1);
  const std::vector<std::string> expected = {
      "locateArchive", "readSettings", "buildUninstallerImage",
      "closeListedWindows 1", "backgroundTitle S0",
      "greetingPage S1", "passwordPage", "licensePage S63", "readmePage S64", "chooseInstallDir",
      "grantFolderRights C:\\Product",
      "runBatch C:\\Product shown echo pre\r\none",
      "createProgressWindow", "status S8", "progress 2",
      "assembleDataArea",
      "grantFolderRights C:\\Shared", "progress 26",
      "deleteListedFiles in folders", "progress 27",
      "extractFiles", "announceFonts", "progress 91", "forgetPendingOperations", "progress 92",
      "countSharedFiles", "progress 93", "registerComponents",
      "wait 250", "status S32", "progress 95", "createShortcuts",
      "wait 250", "progress 97",
      "progress 98", "createProductKeys", "registerAssociations", "addFirewallRules", "addPathLine",
      "progress 99", "writeUninstallRecord",
      "wait 250", "status S36", "progress 100", "writeUninstallData",
      "runBatch C:\\Product hidden echo post\r\n",
      "refreshDesktop all",
      "wait 250", "destroyProgressWindow",
      "writeInstallLog new notify",
      "runBatch C:\\Product shown \r\n",
  };
  // Runs to the longer of the two lists and pads the shorter with empty strings, so a missing or
  // surplus phase is reported at its index along with the shift it causes. Comparing just the
  // common part would miss extra entries at the end.
  for (std::size_t i = 0; i < std::max(expected.size(), script.trace.size()); ++i)
    EXPECT_EQ(i < script.trace.size() ? script.trace[i] : "", i < expected.size() ? expected[i] : "") << i;
  // Install folder and UninstallSubdir joined: "C:\\Product" and "uninstall". The value stays set
  // after the folder itself has been removed.
  EXPECT_EQ(dataFolder, "C:\\Product\\uninstall");
}

TEST_F(Sequence, StepsOffTheirFlagsAreLeftOut) {
  // No uninstall support, no progress window, no PATH, no fonts or desktop links.
  EXPECT_EQ(run(), 1);
  // These names must match whole entries to prove anything, which works because the phases listed
  // here are traced without arguments. refreshDesktop carries one and is checked by prefix below.
  for (const char* phase : {"createProgressWindow", "countSharedFiles", "writeUninstallRecord", "writeUninstallData",
                            "addPathLine", "announceFonts"}) {
    EXPECT_FALSE(traced(phase)) << phase;
  }
  EXPECT_TRUE(tracedWith("refreshDesktop").empty());
  // The waits and statuses still happen; with no window they show nothing.
  EXPECT_EQ(tracedWith("wait").size(), 4u);
  EXPECT_TRUE(traced("registerComponents"));
  // One grant remains, for the install folder. The second one in the full run belongs to
  // SharedPath, which is empty here.
  EXPECT_EQ(tracedWith("grantFolderRights"), std::vector<std::string>{"grantFolderRights C:\\Product"});
}

TEST_F(Sequence, LanguagePageOnlyForSeveralLanguagesOutsideAutomaticMode) {
  struct Case {
    std::vector<std::string> languages;
    bool automatic;
    bool shown;
  } cases[] = {
      {{"English"}, false, false},
      {{"English", "Deutsch"}, false, true},
      {{"English", "Deutsch"}, true, false},
      {{}, false, true},  // a count that is not 1
  };
  for (const Case& c : cases) {
    // Clears the trace of the previous row; without it "languagePage" from an earlier case would
    // still be found.
    SetUp();
    SCOPED_TRACE(c.languages.size());
    settings.Languages.LanguageNames = c.languages;
    automaticMode = c.automatic;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(traced("languagePage"), c.shown);
    EXPECT_TRUE(traced("backgroundTitle S0"));
  }
}

// Each page is refused in turn, and its own entry has to be the last one in the trace. This shows
// that a cancel neither opens a later page nor reaches the folder choice, after which the sequence
// starts to change the machine.
TEST_F(Sequence, ACancelledPageEndsBeforeAnythingChanges) {
  struct Case {
    const char* name;
    // Points to the member of Script that holds this page's answer, so one loop can switch off a
    // different page in each row.
    bool Script::*answer;
    const char* lastPhase;
  } cases[] = {
      {"language", &Script::languagePage, "languagePage"},
      {"greeting", &Script::greetingPage, "greetingPage S1"},
      {"password", &Script::passwordPage, "passwordPage"},
      {"text", &Script::textPage, "licensePage S63"},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    // Two names are needed for the language page to appear at all; otherwise its cancel could not
    // be tested.
    settings.Languages.LanguageNames = {"English", "Deutsch"};
    script.*c.answer = false;
    EXPECT_EQ(run(), 1);
    ASSERT_FALSE(script.trace.empty());
    EXPECT_EQ(script.trace.back(), c.lastPhase);
    EXPECT_FALSE(traced("chooseInstallDir"));
  }
}

TEST_F(Sequence, TextPagesShowTheLanguageTextFirstAndSkipBlankEntries) {
  // In an interactive run the language text S63 goes to the front of the list, giving S63, L1, the
  // blank entry and L2. The blank entry gets no page, so three pages are shown.
  settings.LicenseTexts = {"L1", " \r\n", "L2"};
  settings.ReadmeTexts = {"R1"};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(tracedWith("licensePage"),
            (std::vector<std::string>{"licensePage S63", "licensePage L1", "licensePage L2"}));
  EXPECT_EQ(tracedWith("readmePage"), (std::vector<std::string>{"readmePage S64", "readmePage R1"}));
  // The inserted entry stays in the list for the saved files.
  EXPECT_EQ(settings.ReadmeTexts, (std::vector<std::string>{"S64", "R1"}));
}

TEST_F(Sequence, AutomaticModeKeepsOnlyThePasswordPageAndTheRightsQuestion) {
  automaticMode = true;
  settings.LicenseTexts = {"L1"};
  // Requirement 2 asks instead of refusing when the user is no administrator. No answer is
  // scripted, so the question counts as accepted and the run goes on.
  settings.AdminRequirement = 2;
  fake::machine().admin = false;
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(traced("greetingPage S1"));
  EXPECT_TRUE(tracedWith("licensePage").empty());
  EXPECT_TRUE(traced("passwordPage"));
  EXPECT_TRUE(traced("askOkCancel S78 / S20"));
  // Nothing was put in front of the list, unlike in an interactive run. This matters for the saved
  // files, whose number and names follow from the list.
  EXPECT_EQ(settings.LicenseTexts, std::vector<std::string>{"L1"});
}

TEST_F(Sequence, GreetingPageIsLeftOutByItsFlag) {
  flags().setWord2(kWord2NoGreetingPage, true);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(tracedWith("greetingPage").empty());
  EXPECT_TRUE(traced("passwordPage"));
}

TEST_F(Sequence, SixtyFourBitModeNeedsAWow64Process) {
  struct Case {
    // wow64 tells whether the fake process runs under WOW64. It matters when 64-bit mode is
    // requested; the first row goes on without it.
    bool requested, wow64, automatic;
    bool goesOn;
    bool box;
  } cases[] = {
      {false, false, false, true, false},
      {true, true, false, true, false},
      {true, false, true, false, false},  // automatic mode ends silently
      {true, false, false, false, true},  // fatal with string 81
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::Message() << c.requested << c.wow64 << c.automatic);
    settings.Requested64Bit = c.requested;
    fake::machine().wow64 = c.wow64;
    automaticMode = c.automatic;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(traced("chooseInstallDir"), c.goesOn);
    EXPECT_EQ(!fake::messageBoxes().empty(), c.box);
    if (c.box) {
      EXPECT_EQ(lastBox(), "S81");
      EXPECT_EQ(fake::messageBoxes().back().caption, "FATAL ERROR - Vorlune Setup");
    }
  }
}

// Windows 9x is told apart by ranges of the minor version, so the rows sit on their edges: 9 is
// still Windows 95, 10 to 89 is Windows 98 and 90 is Windows Me. From version 6.0 on the product
// type decides as well: 6.1 is Windows 7 for type 1, a workstation, but Server 2008 for type 2.
// Versions without a bit of their own, such as 5.3, 6.2 and 10.0, give kSystemOther.
TEST_F(Sequence, SystemBitsFollowTheVersionTable) {
  struct Case {
    std::uint32_t platform, major, minor;
    std::uint8_t productType;
    std::uint32_t bit;
  } cases[] = {
      {0, 3, 1, 0, kSystemWin32s},
      {1, 4, 0, 0, kSystemWindows95},
      {1, 4, 9, 0, kSystemWindows95},
      {1, 4, 10, 0, kSystemWindows98},
      {1, 4, 89, 0, kSystemWindows98},
      {1, 4, 90, 0, kSystemWindowsMe},
      {2, 3, 51, 1, kSystemWindowsNT3},
      {2, 4, 0, 1, kSystemWindowsNT4},
      {2, 5, 0, 1, kSystemWindows2000},
      {2, 5, 1, 1, kSystemWindowsXP},
      {2, 5, 2, 3, kSystemWindowsServer2003},
      {2, 5, 3, 1, kSystemOther},
      {2, 6, 0, 1, kSystemWindowsVista},
      {2, 6, 0, 3, kSystemWindowsServer2008},
      {2, 6, 1, 2, kSystemWindowsServer2008},
      {2, 6, 1, 1, kSystemWindows7},
      {2, 6, 2, 1, kSystemOther},
      {2, 10, 0, 1, kSystemOther},
  };
  for (const Case& c : cases) {
    plat::OsVersion v;
    v.platformId = c.platform;
    v.major = c.major;
    v.minor = c.minor;
    v.productType = c.productType;
    EXPECT_EQ(systemBitFor(v), c.bit) << c.platform << " " << c.major << "." << c.minor << " " << int(c.productType);
  }
}

// The exit code is 1 on every path unless the product asks for the codes
// deployment tools know; then it tells success, a needed restart, a cancel
// and a failure apart.
TEST_F(Sequence, ExitCodesTellTheOutcomeOnlyWhenAskedFor) {
  struct Case {
    const char* name;
    // Sets up the situation for one row. It runs after SetUp, since SetUp would undo its changes
    // to the settings, the script and the phases.
    std::function<void()> arrange;
    // The Windows Installer codes: 0 for success, 1602 for a cancel by the user, 1603 for a
    // failure and 3010 for success with a restart still needed.
    int standard;
  } cases[] = {
      {"success", [] {}, 0},
      {"restart needed, declined",
       [] {
         // 3010 is expected whether the restart is declined here or started in the next row,
         // because the code reports the need for it and not the user's answer.
         settings.ProductFlags.setWord1(kWord1RestartRequired, true);
         script.yesNo = {false};
       },
       3010},
      {"restart needed, started",
       [] {
         settings.ProductFlags.setWord1(kWord1RestartRequired, true);
         automaticMode = true;
       },
       3010},
      {"problems reported", [] { installationPhases.createShortcuts = [] { errorText += "x\r\n"; }; },
       1603},
      {"restart needed after problems",
       [] {
         // Problems outrank the restart: a caller that saw 3010 would take the installation for a
         // success, so 1603 is expected here.
         settings.ProductFlags.setWord1(kWord1RestartRequired, true);
         script.yesNo = {false};
         installationPhases.createShortcuts = [] { errorText += "x\r\n"; };
       },
       1603},
      {"greeting cancelled", [] { script.greetingPage = false; }, 1602},
      {"license declined", [] { script.textPage = false; }, 1602},
      {"system refused", [] { settings.ExcludedSystems = kSystemOther | kSystemWindows7; }, 1603},
  };
  for (const Case& c : cases) {
    // Every situation runs twice, which also proves that the default code stays 1 for failures and
    // cancels.
    for (bool standard : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (standard ? ", standard codes" : ", default codes"));
      SetUp();
      c.arrange();
      flags().setWord2(kWord2StandardExitCodes, standard);
      EXPECT_EQ(run(), standard ? c.standard : 1);
    }
  }
  EXPECT_EQ(ExitCodeFor(RunOutcome::Failed, false), 1u);
  EXPECT_EQ(ExitCodeFor(RunOutcome::Succeeded, false), 1u);
}

TEST_F(Sequence, AnExcludedSystemIsRefusedWithItsName) {
  // Windows 10 has no bit of its own and counts as kSystemOther, so that bit is what triggers the
  // refusal here. The last part of the test excludes Windows 7 and XP without it, and the run goes
  // on.
  settings.ExcludedSystems = kSystemOther | kSystemWindows7;  // the fake runs Windows 10
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(traced("chooseInstallDir"));
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  // rfind with start 0 can match at the beginning alone, so this is a prefix test. The rest of the
  // text, the name of the system, is left open.
  EXPECT_EQ(lastBox().rfind("Not on Windows ", 0), 0u) << lastBox();

  // Silent in automatic mode, but the run still ends.
  SetUp();
  settings.ExcludedSystems = kSystemOther;
  automaticMode = true;
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(traced("chooseInstallDir"));
  EXPECT_TRUE(fake::messageBoxes().empty());

  SetUp();
  settings.ExcludedSystems = kSystemWindows7 | kSystemWindowsXP;
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(traced("chooseInstallDir"));
}

// Requirement 1 refuses a user without administrator rights, 2 and 3 ask and go on if the answer
// is OK, and 0 and 4 let the run continue without a question. A declined question ends the run
// without the S77 box, since the user has already seen the reason.
TEST_F(Sequence, RightsAreRequiredOrAskedFor) {
  struct Case {
    int requirement;
    bool admin;
    std::vector<bool> okCancel;
    bool goesOn;
    bool asked;
    bool refusedBox;
  } cases[] = {
      {0, false, {}, true, false, false},
      {1, true, {}, true, false, false},
      {1, false, {}, false, false, true},
      {2, false, {true}, true, true, false},
      {3, false, {false}, false, true, false},
      {4, false, {}, true, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.requirement);
    settings.AdminRequirement = static_cast<std::uint8_t>(c.requirement);
    fake::machine().admin = c.admin;
    script.okCancel = c.okCancel;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(traced("chooseInstallDir"), c.goesOn);
    EXPECT_EQ(traced("askOkCancel S78 / S20"), c.asked);
    EXPECT_EQ(lastBox() == "S77", c.refusedBox);
  }
  // Required rights are refused in automatic mode too, with the box.
  SetUp();
  automaticMode = true;
  settings.AdminRequirement = 1;
  fake::machine().admin = false;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(lastBox(), "S77");
}

TEST_F(Sequence, TheMasterProductMustBeInstalled) {
  flags().setWord1(kWord1RequireMasterProduct, true);
  productName = "Addon";
  // A blank master product falls back to the product's own name, so the lookup and the message
  // both use "Addon".
  settings.MasterProduct = " ";
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(traced("isProductInstalled Addon"));
  EXPECT_EQ(lastBox(), "Needs Addon");
  EXPECT_FALSE(traced("chooseInstallDir"));

  SetUp();
  flags().setWord1(kWord1RequireMasterProduct, true);
  settings.MasterProduct = "Main";
  // The placeholder is replaced by the folder isProductInstalled reports, so an add-on is offered
  // the folder of its main product.
  settings.DefaultInstallDir = "<MASTER>";
  script.installed = true;
  script.masterFolder = "C:\\Main";
  script.chosenDir = "";
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(traced("isProductInstalled Main"));
  EXPECT_EQ(settings.DefaultInstallDir, "C:\\Main");
  EXPECT_TRUE(traced("chooseInstallDir"));
}

// The values come from two places: the registry record, and the Uninstall.DAT in the folder the
// record names. An installation counts as present when uninstall support is on and its folder
// exists, but the registry values are taken over even if the folder is gone.
TEST_F(Sequence, ThePreviousInstallationIsReadFromItsRecord) {
  const std::string key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Prod";
  fake::regPutString(key, "InstallLocation", "C:\\Old");
  fake::regPutString(key, "DisplayVersion", "1.2");
  fake::regPutString(key, "SharedFiles", "a\r\nb");
  fake::regPutString(key, "ProductFonts", "\"Old (TrueType)\" \"old.ttf\" ");
  fake::regPutString(key, "UninstallSubdir", "Data");
  fake::regPutString(key, "RegistryChanges", "key HKLM x41\r\n");
  UninstallDataInput earlier;
  earlier.associationLines = ".old~!~Old.Type~!~open~!~EeTt\r\n";
  uninstallName = "Prod";
  struct Case {
    bool uninstallSupport, folderExists;
    bool present;
  } cases[] = {{true, false, false}, {true, true, true}, {false, true, false}};  // the folder stays once made
  for (const Case& c : cases) {
    // Resets this one structure and does not call SetUp, because the registry record and the fake
    // files must last through all three rows.
    previousInstall = PreviousInstall();
    flags().setWord1(kWord1UninstallSupport, c.uninstallSupport);
    // Location and UninstallSubdir from the record form the path, "C:\\Old" and "Data". Writing
    // the file also creates the folder, which makes the installation present.
    if (c.folderExists) fake::putFile("C:\\Old\\Data\\Uninstall.DAT", uninstallDataText(earlier));
    readPreviousInstall();
    EXPECT_EQ(previousInstall.present, c.present);
    if (c.uninstallSupport) {
      EXPECT_EQ(previousInstall.location, "C:\\Old");
      EXPECT_EQ(previousInstall.version, "1.2");
      EXPECT_EQ(previousInstall.sharedFiles, "a\r\nb");
      EXPECT_EQ(sharedFilesText, "a\r\nb");  // the reinstall releases these counts first
      EXPECT_EQ(fontList, "\"Old (TrueType)\" \"old.ttf\" ");  // kept fonts stay listed
      // What the earlier installation found and created stays listed.
      EXPECT_EQ(registryChangeLines, "key HKLM x41\r\n");
      // The association lines are stored in the data file and not in the registry, so they stay
      // empty in the first row, where that file does not exist yet.
      EXPECT_EQ(associationLines, c.folderExists ? ".old~!~Old.Type~!~open~!~EeTt\r\n" : "");
    }
  }
  // Opened without creating it.
  uninstallName = "Other";
  flags().setWord1(kWord1UninstallSupport, true);
  readPreviousInstall();
  EXPECT_FALSE(previousInstall.present);
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
}

// A reinstallation started without elevation may read HKLM but not change
// it; the earlier installation must still be found.
TEST_F(Sequence, ThePreviousInstallationIsFoundWithoutWriteAccessToTheMachineHive) {
  const std::string key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Prod";
  fake::regPutString(key, "InstallLocation", "C:\\Old");
  fake::regPutString(key, "DisplayVersion", "1.2");
  fake::regPutString(key, "SharedFiles", "\"C:\\Shared\\a.dll\"");
  fake::makeFolder("C:\\Old");
  fake::machine().admin = false;
  // Makes write access to the hive fail, so a read that opened the key with more rights than it
  // needs would not find the record.
  fake::denyRegistryWrites("HKLM");
  uninstallName = "Prod";
  flags().setWord1(kWord1UninstallSupport, true);
  const std::string before = fake::regDump(key);
  readPreviousInstall();
  EXPECT_TRUE(previousInstall.present);
  EXPECT_EQ(previousInstall.location, "C:\\Old");
  EXPECT_EQ(previousInstall.version, "1.2");
  EXPECT_EQ(previousInstall.sharedFiles, "\"C:\\Shared\\a.dll\"");
  EXPECT_EQ(fake::regDump(key), before);  // read, not changed
}

// One text gets the plain name, several get numbers. A blank first entry does not count towards
// this, so {"", "A"} gives readme.txt, while a blank later one does, so {"A", ""} gives
// readme1.txt. Numbers go to the saved texts in turn: in the last row B is the fourth entry but
// becomes readme2.txt.
TEST_F(Sequence, SavedTextFilesAreNamedByTheirCount) {
  using Names = std::vector<std::string>;
  struct Case {
    std::vector<std::string> texts;
    Names names;
  } cases[] = {
      {{}, {}},
      {{"A"}, {"readme.txt"}},
      {{"", "A"}, {"readme.txt"}},
      {{"A", ""}, {"readme1.txt"}},
      {{"S64", "A", "B"}, {"readme1.txt", "readme2.txt", "readme3.txt"}},
      {{"", "A", "", "B"}, {"readme1.txt", "readme2.txt"}},
  };
  for (const Case& c : cases) {
    Names names;
    for (const SavedTextFile& f : savedTextFiles(c.texts, "readme")) names.push_back(f.name);
    EXPECT_EQ(names, c.names);
  }
  // entry is the index in the list passed in, blanks included: the second file holds "y", which
  // sits at index 2. An index counted over the files alone would fetch the wrong text.
  EXPECT_EQ(savedTextFiles({"", "x", "y"}, "eula")[1].entry, 2u);
}

TEST_F(Sequence, ReadmeAndLicenseFilesAreSavedForTheUser) {
  flags().setWord2(kWord2SaveReadmeFiles | kWord2SaveLicenseFiles, true);
  settings.ReadmeTexts = {"A", "B"};
  settings.LicenseTexts = {"E"};
  EXPECT_EQ(run(), 1);
  // Interactive: the language texts were inserted, so three readme files
  // and two license files.
  EXPECT_EQ(fake::fileContent("C:\\Product\\readme1.txt"), "S64");
  EXPECT_EQ(fake::fileContent("C:\\Product\\readme2.txt"), "A");
  EXPECT_EQ(fake::fileContent("C:\\Product\\readme3.txt"), "B");
  EXPECT_EQ(fake::fileContent("C:\\Product\\eula1.txt"), "S63");
  EXPECT_EQ(fake::fileContent("C:\\Product\\eula2.txt"), "E");
  // Saved files are listed for the uninstaller as a full path followed by a line break. Without
  // the entry they would stay behind after an uninstall.
  EXPECT_NE(uninstallEntries.find("C:\\Product\\readme3.txt\r\n"), std::string::npos);

  SetUp();
  automaticMode = true;
  flags().setWord2(kWord2SaveReadmeFiles, true);
  settings.ReadmeTexts = {"A"};
  settings.LicenseTexts = {"E"};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake::fileContent("C:\\Product\\readme.txt"), "A");
  // Its flag is not set in this part, so the license text is not saved although there is one.
  EXPECT_FALSE(fake::exists("C:\\Product\\eula.txt"));
  EXPECT_EQ(uninstallEntries, "C:\\Product\\readme.txt\r\n");
}

TEST_F(Sequence, TheBackgroundPictureIsRecordedEvenWhenItsSaveFails) {
  settings.UninstallSubdir = "u";
  script.pictureLoaded = true;
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(tracedWith("saveBackgroundPicture").empty());  // flag clear

  SetUp();
  settings.UninstallSubdir = "u";
  script.pictureLoaded = true;
  flags().setWord1(kWord1SaveBackgroundPicture, true);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(traced("saveBackgroundPicture C:\\Product\\u\\Installer Background.BMP"));
  // The scripted save answered false, yet the path is listed, so the uninstaller also covers a
  // file that was begun and not finished.
  EXPECT_EQ(uninstallEntries, "C:\\Product\\u\\Installer Background.BMP\r\n");
}

TEST_F(Sequence, UninstallDataThatCannotBeWrittenIsReported) {
  flags().setWord1(kWord1UninstallSupport, true);
  settings.UninstallSubdir = "u";
  script.uninstallDataWritten = false;
  EXPECT_EQ(run(), 1);
  ASSERT_EQ(script.logProblems.size(), 1u);
  // Checks the beginning of the text, string 31 and the full path of the data file, and leaves
  // room for further problem lines after it.
  EXPECT_EQ(script.logProblems[0].rfind("S31 C:\\Product\\u\\Uninstall.DAT\r\n", 0), 0u) << script.logProblems[0];
}

// The break is added when the batch does not already end in "\r" or "\n", and an empty batch
// counts as not ending in one. A lone "\n" or "\r" is kept and not completed to "\r\n".
TEST_F(Sequence, BatchesGetALineBreakBeforeTheirAddition) {
  struct Case {
    const char *batch, *addition, *text;
  } cases[] = {
      {"", "", "\r\n"},
      {"", "x", "\r\nx"},
      {"a", "x", "a\r\nx"},
      {"a\r\n", "x", "a\r\nx"},
      {"a\n", "x", "a\nx"},
      {"a\r", "", "a\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(batchWithAddition(c.batch, c.addition), c.text) << c.batch;
}

// Without a required restart the other two values have no effect. With one, an interactive run
// asks and an automatic run restarts by itself, unless it was told to ask as well.
TEST_F(Sequence, RestartIsDecidedByFlagModeAndAnswer) {
  struct Case {
    bool required, automatic, askInAutomatic;
    RestartChoice choice;
  } cases[] = {
      {false, false, false, RestartChoice::kNone},  {false, true, true, RestartChoice::kNone},
      {true, false, false, RestartChoice::kAsk},    {true, true, false, RestartChoice::kRestart},
      {true, true, true, RestartChoice::kAsk},
  };
  for (const Case& c : cases)
    EXPECT_EQ(restartChoiceFor(c.required, c.automatic, c.askInAutomatic), c.choice)
        << c.required << c.automatic << c.askInAutomatic;
}

TEST_F(Sequence, AnAcceptedRestartReplacesTheExitActions) {
  flags().setWord1(kWord1RestartRequired, true);
  commandLineOptions.runOnExit = "C:\\Product\\app.exe";
  // A program to start and a log to view are both requested, so their absence from the trace is
  // due to the restart and not to a lack of exit actions.
  viewLogAtExit = true;
  script.yesNo = {true};
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(traced("askYesNo S37 / S20"));
  // The order check further down depends on this line: std::find returns the end for a missing
  // entry, and the exit batch would then count as earlier even if no restart took place.
  EXPECT_TRUE(traced("restartWindows"));
  EXPECT_TRUE(tracedWith("runProcess").empty());
  EXPECT_FALSE(traced("viewInstallLog"));
  // The exit batch runs before the restart.
  EXPECT_LT(std::find(script.trace.begin(), script.trace.end(), "runBatch C:\\Product shown \r\n"),
            std::find(script.trace.begin(), script.trace.end(), "restartWindows"));
}

TEST_F(Sequence, ADeclinedRestartKeepsTheFlagAndRunsTheExitActions) {
  flags().setWord1(kWord1RestartRequired, true);
  commandLineOptions.runOnExit = "app.exe";
  settings.FinishOpenTarget = "readme.txt";
  settings.FinishRunCommand = "tool.exe";
  // Switches on all the exit actions at once, so the checks below can also fix their order, with
  // the log shown last.
  openAtExit = runAtExit = viewLogAtExit = true;
  script.yesNo = {false};
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(traced("restartWindows"));
  // The flag outlives the refusal, so code that runs later can still tell that a restart is due.
  // The exit code 3010 for a declined restart fits this.
  EXPECT_TRUE(flags().word1Has(kWord1RestartRequired));
  // The program from the command line is started exactly as given, while the command from the
  // settings has its folder variables expanded first, as the angle brackets show.
  EXPECT_EQ(tracedWith("runProcess"), (std::vector<std::string>{"runProcess app.exe", "runProcess <tool.exe>"}));
  EXPECT_TRUE(traced("shellOpen <readme.txt>"));
  EXPECT_EQ(script.trace.back(), "viewInstallLog");
  EXPECT_NE(logText.find("Launch on exit: app.exe\r\n"), std::string::npos);
}

TEST_F(Sequence, AutomaticModeRestartsWithoutAsking) {
  automaticMode = true;
  flags().setWord1(kWord1RestartRequired, true);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(tracedWith("askYesNo").empty());
  EXPECT_TRUE(traced("restartWindows"));
}

// The facts are filled in by position. The first one, a restart, displaces all other actions. The
// second one, problems, holds back the program named by the third but leaves the target, the
// command and the log of the last three untouched.
TEST_F(Sequence, ExitActionsFollowTheirFacts) {
  using A = ExitAction;
  struct Case {
    ExitFacts facts;
    std::vector<ExitAction> actions;
  } cases[] = {
      {{true, false, true, true, true, true}, {A::kRestart}},
      {{false, false, true, false, false, false}, {A::kRunOnExit}},
      {{false, true, true, false, false, false}, {}},  // problems: /r is not started
      {{false, true, true, true, true, true}, {A::kOpenTarget, A::kRunCommand, A::kViewLog}},
      {{false, false, false, false, true, false}, {A::kRunCommand}},
  };
  for (const Case& c : cases) EXPECT_EQ(exitActionsFor(c.facts), c.actions);
}

TEST_F(Sequence, TheProgramGivenWithRIsNotStartedAfterProblems) {
  commandLineOptions.runOnExit = "app.exe";
  // Adds a problem in the middle of the sequence, as a failing phase would. The text must then
  // reach the log unchanged and suppress the program given for the exit.
  installationPhases.extractFiles = [] { errorText += "Not installed: x\r\n\r\n"; };
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(tracedWith("runProcess").empty());
  ASSERT_EQ(script.logProblems.size(), 1u);
  EXPECT_EQ(script.logProblems[0], "Not installed: x\r\n\r\n");
}

TEST_F(Sequence, FoldersLeftEmptyAreRemoved) {
  settings.UninstallSubdir = "u";
  // The trailing backslash is intended: the folder has to be recognised and removed in this
  // spelling too.
  settings.SharedPath = "C:\\Shared\\";
  EXPECT_EQ(run(), 1);
  EXPECT_FALSE(fake::exists("C:\\Shared"));
  EXPECT_FALSE(fake::exists("C:\\Product\\u"));
  // The install folder can go because its subfolder "u" went first; in the opposite order it would
  // not have been empty yet.
  EXPECT_FALSE(fake::exists("C:\\Product"));

  // A folder with a file stays, and so does its parent.
  SetUp();
  settings.UninstallSubdir = "u";
  // Puts a file into the subfolder during the run, after the folders were created and before the
  // empty ones are removed.
  installationPhases.extractFiles = [] { fake::putFile("C:\\Product\\u\\Install.LOG", "x"); };
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(fake::exists("C:\\Product\\u\\Install.LOG"));
  EXPECT_TRUE(fake::isFolder("C:\\Product"));

  // A drive root is never removed.
  SetUp();
  script.chosenDir = "D:\\";
  // The drive has to exist in the fake before the scripted folder choice uses its root.
  fake::setDrive('D', fake::Drive());
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(fake::isFolder("D:\\"));
}

// Calls the real function directly, past the scripted phase. The value 0x12 combines EWX_REBOOT
// (0x02) and EWX_FORCEIFHUNG (0x10).
TEST_F(Sequence, RestartWindowsHoldsTheShutdownPrivilegeForTheRequest) {
  EXPECT_TRUE(RestartWindows());
  EXPECT_EQ(fake::systemCalls(),
            (std::vector<std::string>{"adjustPrivilege SeShutdownPrivilege on", "exitWindowsEx 0x12",
                                      "adjustPrivilege SeShutdownPrivilege off"}));
  fake::reset();
  // Lets the restart request fail with error 5, access denied. The privilege must be given up on
  // this path too, because the process keeps running after a refused restart.
  fake::failOn("exitWindowsEx", "", 5);
  EXPECT_FALSE(RestartWindows());
  EXPECT_EQ(fake::systemCalls().back(), "adjustPrivilege SeShutdownPrivilege off");
}

TEST_F(Sequence, RedirectionIsSwitchedBackOnAtTheEnd) {
  flags().setWord2(kWord2Target64Bit, true);
  // Sets up the state of a 64-bit run that has switched off file system redirection. The cookie 7
  // is an arbitrary value standing for what Windows returned at that time.
  fsRedirectionDisabled = true;
  fsRedirectionCookie = 7;
  EXPECT_EQ(run(), 1);
  // The flag and the platform call are checked separately: clearing the flag without the call
  // would leave the process looking at the wrong system folder.
  EXPECT_FALSE(fsRedirectionDisabled);
  const auto& calls = fake::systemCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "revertWow64FsRedirection"), calls.end());
}

}  // namespace
