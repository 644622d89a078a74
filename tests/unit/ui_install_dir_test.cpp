/*
 * Drives the choice of the installation folder on a fake machine: the folder page with its checks,
 * a folder named by a registry value, and the reuse of an earlier installation's folder. A test
 * first queues the user's part (page scripts, box answers, drives, failures), then calls
 * ChooseInstallDir and checks the globals it sets, such as installDir and reinstall, and the boxes
 * and pages the fake recorded. A run that ends early arrives here as a fake::ProcessExit
 * exception. Loops call fake::reset() to start a case with empty records; the settings and
 * previousInstall outlive that reset, so a case sets again what it changes there.
 */
#include <gtest/gtest.h>

#include "resources/dialog_ids.h"
#include "run/end_process.h"
#include "tests/unit/ui_test_support.h"
#include "ui/install_dir.h"

namespace {

using uitest::dialogsOf;

// The starting point is a run with the folder page switched on and a default folder. A test that
// needs another path changes the flags before it calls ChooseInstallDir.
class InstallDirTest : public testing::Test {
 protected:
  void SetUp() override {
    uitest::freshRun();
    settings.ProductFlags = ProductFlags::fromWords(kWord1ShowFolderPage, 0);
    settings.DefaultInstallDir = "C:\\Program Files\\Demo";
  }

  // The user types each folder in turn and presses OK; after the last one
  // the page is cancelled.
  static void typeFolders(const std::vector<std::string>& folders, bool cancelAfter = true) {
    // The scripts are queued here and run later, when a page opens, so this must come before
    // ChooseInstallDir. The folder is captured by value because the list is usually a temporary
    // that is gone by then.
    for (const std::string& folder : folders)
      fake::scriptDialog([folder](plat::WindowHandle page) {
        fake::typeText(page, IDC_FOLDER, folder);
        fake::clickButton(page, IDC_NEXT);
      });
    // The cancel is for folders that are refused: the page opens again and needs an answer that
    // ends the run. Tests whose last folder is accepted pass false.
    if (cancelAfter)
      fake::scriptDialog([](plat::WindowHandle page) { fake::clickButton(page, IDC_CANCEL); });
  }

  // The texts of the error boxes (caption string 21) shown so far.
  static std::vector<std::string> errorBoxes() {
    // Questions carry other captions, such as en20 for missing space and en24 for the
    // confirmation, so filtering by caption leaves the refusals.
    std::vector<std::string> texts;
    for (const fake::MessageBoxCall& box : fake::messageBoxes())
      if (box.caption == "en21") texts.push_back(box.text);
    return texts;
  }

  // Runs the step with a folder that is refused and then a cancel.
  static std::vector<std::string> refusalOf(const std::string& folder) {
    typeFolders({folder});
    EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit) << folder;
    // One page took the refused folder and a second one took the cancel. A folder accepted by
    // mistake would show one page and throw nothing.
    EXPECT_EQ(dialogsOf(DLG_CHOOSEDIR).size(), 2u) << folder;
    return errorBoxes();
  }
};

TEST_F(InstallDirTest, PageShowsItsTextsAndTheDefault) {
  fake::scriptDialog([](plat::WindowHandle page) {
    // In the test's language table string 24 reads "en24", so the expected texts show which string
    // number each control uses.
    EXPECT_EQ(fake::windowTitle(page), "en24");
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "en11");
    EXPECT_EQ(fake::itemText(page, IDC_FOLDER), "C:\\Program Files\\Demo");
    EXPECT_EQ(fake::itemLimit(page, IDC_FOLDER), 259);
    EXPECT_EQ(fake::itemText(page, IDC_NEXT), "en48");
    EXPECT_EQ(fake::itemText(page, IDC_CANCEL), "en49");
    EXPECT_EQ(fake::itemText(page, IDC_BROWSE), "en52");
    fake::clickButton(page, IDC_NEXT);
  });
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Program Files\\Demo");
  EXPECT_TRUE(fake::isFolder("C:\\Program Files\\Demo"));
  EXPECT_EQ(fake::listTree("C:\\Program Files\\Demo"), "");  // the probe file is gone
  EXPECT_FALSE(reinstall);
}

// A folder already in installDir when the step starts wins over settings.DefaultInstallDir as the
// text the page opens with.
TEST_F(InstallDirTest, CommandLineFolderComesFirst) {
  installDir = "C:\\Tools\\Demo";
  typeFolders({}, false);
  fake::scriptDialog([](plat::WindowHandle page) {
    EXPECT_EQ(fake::itemText(page, IDC_FOLDER), "C:\\Tools\\Demo");
    fake::clickButton(page, IDC_NEXT);
  });
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Tools\\Demo");
}

TEST_F(InstallDirTest, WithoutThePageTheFolderIsCreatedSilently) {
  struct Case {
    bool automatic;
    std::uint32_t word1;
  } cases[] = {{true, kWord1ShowFolderPage}, {false, 0}};
  // Either condition alone keeps the page away: automatic mode although the flag is set, or the
  // missing flag in a run with a user.
  for (const Case& c : cases) {
    automaticMode = c.automatic;
    settings.ProductFlags = ProductFlags::fromWords(c.word1, 0);
    // The previous case left its folder in installDir, which would be used in place of the
    // default.
    installDir.clear();
    ChooseInstallDir();
    EXPECT_EQ(installDir, "C:\\Program Files\\Demo");
    EXPECT_TRUE(fake::isFolder(installDir));
    EXPECT_TRUE(fake::dialogs().empty());
  }
  // A default that cannot be made is not reported here.
  installDir = "C:\\Locked\\Demo";
  // automaticMode is false since the last case, so it is not automatic mode that keeps the box
  // away.
  fake::failOn("createDirectory", "C:\\Locked", plat::kErrorAccessDenied);
  ChooseInstallDir();
  EXPECT_TRUE(fake::messageBoxes().empty());
}

// Each case breaks one rule and expects exactly one error box with that rule's text. The drive
// refusals need their flag in word2, and they name the drive in upper case even when "f:" was
// typed. The Program Files refusal likewise shows the system's spelling, without the typed
// backslash at the end.
TEST_F(InstallDirTest, EachCheckRefusesWithItsText) {
  fake::setDrive('E', fake::Drive{plat::kDriveRemovable, 1 << 30, 1 << 29});
  fake::setDrive('F', fake::Drive{plat::kDriveCdrom, 1 << 30, 1 << 29});
  struct Case {
    std::uint32_t word2;
    std::string folder;
    std::string error;
  } cases[] = {
      {0, "C:", "en14\r\n\r\nC:"},                  // no root folder: not absolute
      {0, "Demo", "en14\r\n\r\nDemo"},
      {0, "C:\\De*mo", "en14\r\n\r\nC:\\De*mo"},
      {0, "C:\\De?mo", "en14\r\n\r\nC:\\De?mo"},
      {0, "C:\\a<b", "en14\r\n\r\nC:\\a<b"},
      {kWord2LocalFoldersOnly, "\\\\server\\share\\Demo", "en66"},
      {0, "Q:\\Demo", "en:no drive Q:"},
      {0, "C:\\", "en17"},
      {0, "c:\\program files\\", "en:not C:\\Program Files itself"},
      {kWord2RefuseRemovableDrive, "E:\\Demo", "Cannot install to drive E:"},
      {kWord2RefuseRemovableDrive, "f:\\Demo", "Cannot install to drive F:"},
  };
  for (const Case& c : cases) {
    // The reset empties the records, since refusalOf counts exactly two pages and would count
    // those of earlier cases too. The drives belong to the machine and are defined again after it.
    fake::reset();
    fake::setDrive('E', fake::Drive{plat::kDriveRemovable, 1 << 30, 1 << 29});
    fake::setDrive('F', fake::Drive{plat::kDriveCdrom, 1 << 30, 1 << 29});
    settings.ProductFlags = ProductFlags::fromWords(kWord1ShowFolderPage, c.word2);
    installDir.clear();
    EXPECT_EQ(refusalOf(c.folder), std::vector<std::string>{c.error}) << c.folder;
  }
}

TEST_F(InstallDirTest, NetworkAndRemovableFoldersPassWithoutTheirFlags) {
  fake::setDrive('E', fake::Drive{plat::kDriveRemovable, 1 << 30, 1 << 29});
  typeFolders({"E:\\Demo"}, false);
  ChooseInstallDir();
  EXPECT_EQ(installDir, "E:\\Demo");
  EXPECT_TRUE(errorBoxes().empty());
  // A network folder is not refused for the flag it lacks; it goes on to the
  // later checks (here: it cannot be created on the fake machine).
  fake::reset();
  installDir.clear();
  std::vector<std::string> errors = refusalOf("\\\\server\\share\\Demo");
  ASSERT_EQ(errors.size(), 1u);
  // The comparison stops after the first line, because the folder and the system's reason follow
  // it.
  EXPECT_EQ(errors[0].substr(0, 6), "en25\r\n");
}

TEST_F(InstallDirTest, BlanksAroundTheFolderAreTrimmedAndEmptyAsksAgain) {
  // The first entry is nothing but blanks, so it trims to an empty folder and brings the page
  // back. The second loses its outer blanks and is accepted, which makes two pages.
  typeFolders({" \t\r\n", "  C:\\Tools\\Demo \r\n"}, false);
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Tools\\Demo");
  EXPECT_EQ(dialogsOf(DLG_CHOOSEDIR).size(), 2u);
  EXPECT_TRUE(fake::messageBoxes().empty());  // an empty folder shows no error
}

TEST_F(InstallDirTest, SpaceIsCountedInWholeClusters) {
  // One 1-byte file needs a whole 4096-byte cluster.
  archiveHeader.FileSizes = {1};
  // Free space equal to the need still asks: the 1-byte file rounds up to 4096 bytes, and exactly
  // 4096 are free.
  fake::setDrive('C', fake::Drive{plat::kDriveFixed, 1 << 30, 4096});
  // No goes back to the page; Yes goes on in spite of the shortage.
  fake::answerMessageBoxes({plat::kIdNo, plat::kIdYes});
  typeFolders({"C:\\Tools\\Demo", "C:\\Tools\\Demo"}, false);
  ChooseInstallDir();
  ASSERT_EQ(fake::messageBoxes().size(), 2u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "en:need 4.00 KB on C:, free 4.00 KB");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "en20");
  EXPECT_EQ(dialogsOf(DLG_CHOOSEDIR).size(), 2u);  // No showed the page again
  EXPECT_EQ(installDir, "C:\\Tools\\Demo");
}

TEST_F(InstallDirTest, SpaceJustEnoughAsksNothing) {
  archiveHeader.FileSizes = {1, 4096, 4097};  // 4096 + 4096 + 8192
  // The files take 1, 1 and 2 clusters, 16384 bytes together. One byte more is free, the smallest
  // amount that passes without a question.
  fake::setDrive('C', fake::Drive{plat::kDriveFixed, 1 << 30, 16385});
  typeFolders({"C:\\Tools\\Demo"}, false);
  ChooseInstallDir();
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(InstallDirTest, ConfirmationNamesWhetherTheFolderExists) {
  settings.ProductFlags = ProductFlags::fromWords(kWord1ShowFolderPage | kWord1ConfirmFolder, 0);
  fake::makeFolder("C:\\Old");
  // No to creating C:\New brings the page back for the second folder; Yes to using C:\Old ends the
  // step.
  fake::answerMessageBoxes({plat::kIdNo, plat::kIdYes});
  typeFolders({"C:\\New", "C:\\Old"}, false);
  ChooseInstallDir();
  ASSERT_EQ(fake::messageBoxes().size(), 2u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "en:create C:\\New?");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "en24");
  EXPECT_EQ(fake::messageBoxes()[1].text, "en:use existing C:\\Old?");
  EXPECT_FALSE(fake::exists("C:\\New"));  // declined before anything was made
  EXPECT_EQ(installDir, "C:\\Old");
  // The existence test ran under the wait cursor.
  EXPECT_EQ(fake::waitCursorCalls(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(InstallDirTest, FolderThatCannotBeCreatedIsRefused) {
  // The failure is set on the parent folder, so Demo below it cannot be made either.
  fake::failOn("createDirectory", "C:\\Denied", plat::kErrorAccessDenied);
  std::vector<std::string> errors = refusalOf("C:\\Denied\\Demo");
  ASSERT_EQ(errors.size(), 1u);
  const std::string& text = errors[0];
  const std::string head = "en25\r\nC:\\Denied\\Demo\r\n\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_GT(text.size(), head.size());  // the system's reason follows
  // Windows ends its error texts with a line break, which must not reach the box.
  EXPECT_NE(text.back(), '\n');
}

TEST_F(InstallDirTest, FolderWithoutWriteAccessIsRefusedAfterItsCreation) {
  // The system makes its temporary file elsewhere when the folder refuses
  // it; that file must not count, and must not stay behind.
  fake::failOn("getTempFileName", "C:\\ReadOnly", plat::kErrorAccessDenied);
  // The listing is taken before the run and compared after it, so whatever the fake machine
  // already keeps in C:\Temp does not disturb the check.
  const std::string tempBefore = fake::listTree("C:\\Temp");
  EXPECT_EQ(refusalOf("C:\\ReadOnly"), std::vector<std::string>{"en:cannot write in C:\\ReadOnly"});
  // The write test needs an existing folder, so the folder is made first and is still there after
  // the refusal.
  EXPECT_TRUE(fake::isFolder("C:\\ReadOnly"));
  EXPECT_EQ(fake::listTree("C:\\Temp"), tempBefore);
}

TEST_F(InstallDirTest, BrowseFillsTheFolderField) {
  // The two browse results are used up in this order: the first is a cancelled browse, the second
  // picks D:\Chosen.
  fake::scriptBrowse(false);
  fake::scriptBrowse(true, "D:\\Chosen");
  fake::scriptDialog([](plat::WindowHandle page) {
    fake::clickButton(page, IDC_BROWSE);  // cancelled: the text stays
    EXPECT_EQ(fake::itemText(page, IDC_FOLDER), "C:\\Program Files\\Demo");
    fake::clickButton(page, IDC_BROWSE);
    EXPECT_EQ(fake::itemText(page, IDC_FOLDER), "D:\\Chosen");
    fake::clickButton(page, IDC_CANCEL);
  });
  // A browsed folder is just text in the field until OK is pressed, so Cancel still ends the run.
  EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
  ASSERT_EQ(fake::browseCalls().size(), 2u);
  const fake::BrowseCall& call = fake::browseCalls()[0];
  EXPECT_EQ(call.title, "en11");
  EXPECT_EQ(call.initial, "C:\\Program Files\\Demo");
  EXPECT_FALSE(call.rootAtDrives);
  EXPECT_EQ(call.flags, 0x8041u);
}

// Asking for no root and asking for nothing both give 0x8041. The local-only flag takes 0x8000
// away, leaving 0x41, and the edit box adds 0x10, giving 0x51.
TEST(BrowseInfoFlagsTest, MapsTheFlags) {
  EXPECT_EQ(BrowseInfoFlags(kBrowseNoRoot), 0x8041u);
  EXPECT_EQ(BrowseInfoFlags(kBrowseLocalOnly), 0x41u);
  EXPECT_EQ(BrowseInfoFlags(kBrowseLocalOnly | kBrowseEditBox), 0x51u);
  EXPECT_EQ(BrowseInfoFlags(0), 0x8041u);
}

TEST_F(InstallDirTest, LocalOnlyBrowsesFromTheDrives) {
  // The product's local-folders flag must reach the browse box in two ways: the tree starts at the
  // drives, and the flags lose 0x8000.
  settings.ProductFlags = ProductFlags::fromWords(kWord1ShowFolderPage, kWord2LocalFoldersOnly);
  fake::scriptDialog([](plat::WindowHandle page) {
    fake::clickButton(page, IDC_BROWSE);
    fake::clickButton(page, IDC_CANCEL);
  });
  EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
  ASSERT_EQ(fake::browseCalls().size(), 1u);
  EXPECT_TRUE(fake::browseCalls()[0].rootAtDrives);
  EXPECT_EQ(fake::browseCalls()[0].flags, 0x41u);
}

// --- The registry-derived folder ----------------------------------------------------

TEST_F(InstallDirTest, RegistryValueNamesTheFolder) {
  fake::makeFolder("D:\\Apps\\Demo");
  fake::regPutString("HKCU\\Software\\Demo", "Folder", "C:\\Apps");
  // The named folder has to exist before the step runs; a registry value that points to a missing
  // folder ends the run, as the next test shows.
  fake::makeFolder("C:\\Apps");
  // The last part of the path is the value's name and the rest is its key: value "Folder" under
  // "HKCU\Software\Demo".
  settings.DefaultInstallDir = "HKCU\\Software\\Demo\\Folder";
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Apps");
  EXPECT_TRUE(fake::dialogs().empty());  // no page, whatever the flag says
}

// Two different failures end the run: the value itself is missing, or it names a folder that does
// not exist. Both texts quote the registry path from the settings, so the user can see where the
// folder should have come from.
TEST_F(InstallDirTest, RegistryFolderFailuresEndTheRun) {
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {"HKLM\\Software\\Demo\\Missing", "Failed to obtain installation directory from \"HKLM\\Software\\Demo\\Missing\""},
      {"HKLM\\Software\\Demo\\Gone",
       "Installation directory \"C:\\Gone\" obtained from \"HKLM\\Software\\Demo\\Gone\" does not exist."},
  };
  for (const Case& c : cases) {
    fake::reset();
    fake::regPutString("HKLM\\Software\\Demo", "Gone", "C:\\Gone");
    settings.DefaultInstallDir = c.source;
    EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
    ASSERT_EQ(fake::messageBoxes().size(), 1u) << c.source;
    EXPECT_EQ(fake::messageBoxes()[0].text, c.error);
  }
}

TEST_F(InstallDirTest, RegistryFolderErrorsAreSilentInAutomaticMode) {
  automaticMode = true;
  settings.DefaultInstallDir = "HKLM\\Software\\Demo\\Missing";
  // Automatic mode drops the box but not the end of the run.
  EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(InstallDirTest, OtherCaseOfTheHiveIsAPlainFolder) {
  // The hive name counts as a registry source in upper case; "hklm" is used as a folder name just
  // as it stands. The flags are cleared because the page would refuse this name as not absolute,
  // like "Demo" above.
  settings.DefaultInstallDir = "hklm\\Software\\Demo";
  settings.ProductFlags = ProductFlags();
  ChooseInstallDir();
  EXPECT_EQ(installDir, "hklm\\Software\\Demo");
}

// --- An earlier installation --------------------------------------------------------

class PreviousInstallTest : public InstallDirTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because it assigns ProductFlags and would undo the flags set
    // here.
    InstallDirTest::SetUp();
    // Uninstall support is what makes the step look at the earlier installation at all. The page
    // flag stays on so that tests can tell that the page was really skipped.
    settings.ProductFlags = ProductFlags::fromWords(kWord1ShowFolderPage | kWord1UninstallSupport, 0);
    fake::makeFolder("C:\\Old\\Demo");
    previousInstall.location = "C:\\Old\\Demo";
    previousInstall.present = true;
  }
};

TEST_F(PreviousInstallTest, TakesTheOldFolderAfterTheQuestion) {
  // No answer is queued; the fake's own reply to the question lets the run go on.
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Old\\Demo");
  EXPECT_TRUE(reinstall);
  EXPECT_TRUE(fake::dialogs().empty());
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "en3\r\nC:\\Old\\Demo\r\n\r\nen7");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "en2");
}

// String 3 is the neutral question, used when comparing is off or either version is empty.
// Otherwise string 4 means equal, 5 an older and 6 a newer installed version. "10.0" against "2.0"
// must give 6: compared as text, "10.0" would come first, so the parts have to be compared as
// numbers.
TEST_F(PreviousInstallTest, QuestionComparesVersionsWhenAsked) {
  struct Case {
    bool compare;
    std::string installed, ours;
    const char* first;
  } cases[] = {
      {false, "1.0", "2.0", "en3"}, {true, "", "2.0", "en3"},    {true, "1.0", "", "en3"},
      {true, "2.0", "2.0", "en4"},  {true, "1.9", "2.0", "en5"}, {true, "10.0", "2.0", "en6"},
  };
  for (const Case& c : cases) {
    fake::reset();
    fake::makeFolder("C:\\Old\\Demo");
    // This changes one flag and leaves the others, so the uninstall support from SetUp stays on
    // through all cases.
    settings.ProductFlags.setWord2(kWord2CompareInstalledVersions, c.compare);
    previousInstall.version = c.installed;
    settings.DisplayVersion = c.ours;
    ChooseInstallDir();
    ASSERT_EQ(fake::messageBoxes().size(), 1u);
    EXPECT_EQ(fake::messageBoxes()[0].text.substr(0, 5), std::string(c.first) + "\r\n") << c.installed;
  }
}

TEST_F(PreviousInstallTest, NoEndsTheRun) {
  // No does not lead to the folder page for another choice; it ends the run.
  fake::answerMessageBoxes({plat::kIdNo});
  EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
}

TEST_F(PreviousInstallTest, NoQuestionInAutomaticModeOrWhenSwitchedOff) {
  automaticMode = true;
  ChooseInstallDir();
  // Automatic mode goes off again so that the second call tests the flag alone.
  automaticMode = false;
  settings.ProductFlags.setWord1(kWord1NoExistingInstallQuestion, true);
  ChooseInstallDir();
  EXPECT_TRUE(fake::messageBoxes().empty());
  EXPECT_EQ(installDir, "C:\\Old\\Demo");
}

TEST_F(PreviousInstallTest, OldVersionWarning) {
  struct Case {
    std::string installed, warn;
    bool asked;
  } cases[] = {{"1.0", "", true}, {"1.0", "2.0", true}, {"2.0", "2.0", false}, {"", "2.0", false}};
  for (const Case& c : cases) {
    fake::reset();
    fake::makeFolder("C:\\Old\\Demo");
    settings.ProductFlags.setWord2(kWord2WarnOlderVersion, true);
    previousInstall.version = c.installed;
    settings.WarnVersion = c.warn;
    // Yes answers the question about the earlier installation and Cancel the warning after it.
    // Where no warning comes, the Cancel stays unused and the run goes on.
    fake::answerMessageBoxes({plat::kIdYes, plat::kIdCancel});
    if (c.asked) {
      EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
      ASSERT_EQ(fake::messageBoxes().size(), 2u);
      EXPECT_EQ(fake::messageBoxes()[1].text, "en72");
      EXPECT_EQ(fake::messageBoxes()[1].caption, "en20");
      // The low four bits of a box style hold its set of buttons; the icon lies in the bits above.
      EXPECT_EQ(fake::messageBoxes()[1].style & 0xF, plat::kMbOkCancel);
    } else {
      ChooseInstallDir();
      EXPECT_EQ(fake::messageBoxes().size(), 1u);
    }
  }
}

TEST_F(PreviousInstallTest, UpdateOnlyInstallerRefusesTooOldInstallations) {
  struct Case {
    std::string minimum, installed;
    bool refused;
  } cases[] = {{"", "5.0", true}, {"2.0", "1.5", true}, {"2.0", "2.0", false}, {"2.0", "3.1", false}};
  for (const Case& c : cases) {
    fake::reset();
    fake::makeFolder("C:\\Old\\Demo");
    settings.ProductFlags.setWord1(kWord1RequireMinimumVersion, true);
    settings.MinimumInstalledVersion = c.minimum;
    previousInstall.version = c.installed;
    // Set again in each case, because a refusal switches automatic mode off.
    automaticMode = true;
    if (c.refused) {
      EXPECT_THROW(ChooseInstallDir(), fake::ProcessExit);
      EXPECT_FALSE(automaticMode);  // so the refusal is shown
      ASSERT_EQ(fake::messageBoxes().size(), 1u);
      EXPECT_EQ(fake::messageBoxes()[0].text, "en9");
    } else {
      ChooseInstallDir();
      EXPECT_TRUE(fake::messageBoxes().empty());
    }
  }
}

TEST_F(PreviousInstallTest, WithoutUninstallSupportThePageIsShown) {
  // The earlier installation is still recorded, but without uninstall support it is ignored: the
  // page opens and reinstall stays false.
  settings.ProductFlags.setWord1(kWord1UninstallSupport, false);
  typeFolders({"C:\\Tools\\Demo"}, false);
  ChooseInstallDir();
  EXPECT_EQ(installDir, "C:\\Tools\\Demo");
  EXPECT_FALSE(reinstall);
}

TEST_F(InstallDirTest, RemovableFolderSwitchesUninstallSupportOff) {
  fake::setDrive('E', fake::Drive{plat::kDriveRemovable, 1 << 30, 1 << 29});
  settings.ProductFlags = ProductFlags::fromWords(kWord1UninstallSupport, kWord2NoUninstallOnRemovable);
  installDir = "E:\\Demo";
  ChooseInstallDir();
  EXPECT_FALSE(settings.ProductFlags.word1Has(kWord1UninstallSupport));
  installDir = "C:\\Demo";
  // The first call cleared the flag in the settings themselves, so it must be set again before C:
  // can be shown to leave it on.
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  ChooseInstallDir();
  EXPECT_TRUE(settings.ProductFlags.word1Has(kWord1UninstallSupport));
}

// Folders that are Windows' or the shell's, or that hold them, are never
// taken: whole-folder removal would take everything in them.
TEST_F(InstallDirTest, ProtectedFoldersAreRefused) {
  // A 32-bit program on 64-bit Windows.
  auto machine = [] {
    // A new machine for each folder keeps the counts in refusalOf at one box and two pages, and
    // clearing installDir stops an accepted folder from being offered to the next case.
    fake::reset();
    fake::setSpecialFolder(0x26, "C:\\Program Files (x86)");
    fake::setSpecialFolder(0x2b, "C:\\Program Files (x86)\\Common Files");
    fake::setDrive('D', fake::Drive{plat::kDriveFixed, 1u << 30, 1u << 29});
    installDir.clear();
  };
  // Besides the plain names, the list has other upper and lower case, a backslash at the end, and
  // a path with ".." that leads to the Desktop, so the folder must be brought to one form before
  // it is compared.
  const char* const refused[] = {
      "C:\\Windows",
      "c:\\windows\\system32\\",
      "C:\\Windows\\Fonts",
      "C:\\Program Files",                 // the 64-bit one, seen from a 32-bit program
      "C:\\Program Files\\Common Files",  // likewise
      "C:\\Program Files (x86)\\Common Files",
      "C:\\Users",                         // holds the profiles
      "C:\\Users\\User",
      "C:\\Users\\User\\Desktop",
      "C:\\Users\\User\\Documents",
      "C:\\Users\\User\\Favorites",
      "C:\\Users\\User\\AppData\\Roaming",
      "C:\\Users\\User\\AppData\\Local",
      "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs",
      "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
      "C:\\ProgramData",
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu",
      "C:\\Users\\Public\\Desktop",
      "C:\\Users\\Public\\Documents",
      "C:\\Users\\User\\Documents\\..\\Desktop",
  };
  for (const char* folder : refused) {
    machine();
    // Here the box repeats the folder as it was typed, with its case, final backslash and "..".
    EXPECT_EQ(refusalOf(folder), std::vector<std::string>{std::string("en:not ") + folder + " itself"}) << folder;
  }
  // A folder below a protected one is fine. "C:\\Windowsy" merely begins with the same letters as
  // "C:\\Windows", so whole folder names have to be compared.
  const char* const accepted[] = {
      "C:\\Program Files (x86)\\Demo",
      "C:\\Users\\User\\Documents\\Demo",
      "C:\\Users\\User\\AppData\\Roaming\\Vendor\\Demo",
      "C:\\Windowsy",
      "D:\\Demo",
  };
  for (const char* folder : accepted) {
    machine();
    typeFolders({folder}, false);
    ChooseInstallDir();
    EXPECT_EQ(installDir, folder);
    EXPECT_TRUE(errorBoxes().empty()) << folder;
  }
}

// Whether the folder held files before is taken once it is final, before
// anything of the product is written there.
TEST_F(InstallDirTest, NotesWhetherTheFolderAlreadyHeldFiles) {
  settings.ProductFlags = ProductFlags::fromWords(0, 0);
  struct Case {
    const char* seed;  // a file put into C:\Tools\Demo first, or none
    bool held;
    bool link;  // C:\Tools\Demo is a link to an empty folder
  } cases[] = {{nullptr, false, false}, {"notes.txt", true, false}, {"sub\\deep.txt", true, false}, {nullptr, true, true}};
  for (const Case& c : cases) {
    fake::reset();
    // A link in the folder's place counts as holding files although its target is empty.
    if (c.link) fake::makeFolderLink("C:\\Tools\\Demo", "C:\\Elsewhere");
    // A file that lies in a subfolder, like sub\deep.txt, counts as well.
    if (c.seed) fake::putFile(std::string("C:\\Tools\\Demo\\") + c.seed, "x");
    installDir = "C:\\Tools\\Demo";
    // Starting from the opposite value makes the check fail if the step never sets it.
    folderHeldFiles = !c.held;
    ChooseInstallDir();
    EXPECT_EQ(folderHeldFiles, c.held) << (c.seed ? c.seed : "(new folder)");
  }
}

// The earlier installation's folder holds its own files: the fact from its
// record counts, and an older record without it counts as "no".
TEST_F(PreviousInstallTest, FolderHeldFilesComesFromTheEarlierRecord) {
  // With a file in it, a look at the folder would answer "yes" both times, so the case with a
  // recorded "no" proves that the record decides.
  fake::putFile("C:\\Old\\Demo\\ours.exe", "x");
  settings.ProductFlags.setWord1(kWord1NoExistingInstallQuestion, true);
  for (bool recorded : {false, true}) {
    previousInstall.folderHeldFiles = recorded;
    folderHeldFiles = !recorded;
    ChooseInstallDir();
    EXPECT_TRUE(reinstall);
    EXPECT_EQ(folderHeldFiles, recorded);
  }
}

}  // namespace
