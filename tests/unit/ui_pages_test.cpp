/*
 * Runs the wizard's pages and question boxes against the fake platform. A test queues a script
 * that acts as the user while the page is open: it reads texts, ticks and button states, then
 * presses a button or closes nothing at all. The page functions return whether the user went on,
 * while the chosen language and the summary's ticks come back through globals such as
 * settings.Languages.currentLanguage and openAtExit. The last test needs no page: it checks which
 * foreign windows CloseListedWindows asks to close.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_gdi.h"
#include "platform/fake/fake_windows.h"
#include "resources/dialog_ids.h"
#include "run/end_process.h"
#include "tests/unit/ui_test_support.h"
#include "ui/background_window.h"
#include "ui/pages.h"

namespace {

using uitest::dialogsOf;

class PagesTest : public testing::Test {
 protected:
  void SetUp() override {
    uitest::freshRun();
  }
};

// --- Language page -------------------------------------------------------------

TEST_F(PagesTest, LanguagePagePreselectsTheUsersLanguageByPrefix) {
  uitest::useLanguages({"English", "Deutsch", "Francais"}, {"en", "de", "fr"});
  // The system's name for the language carries a country and blanks at the end, so the list entry
  // "Deutsch" can match just as its beginning.
  fake::setUserNativeLanguageName("Deutsch (Deutschland) \t");
  fake::scriptDialog([](plat::WindowHandle page) {
    EXPECT_EQ(fake::listItems(page, IDC_LANGUAGES), (std::vector<std::string>{"English", "Deutsch", "Francais"}));
    EXPECT_EQ(plat::listGetCurSel(page, IDC_LANGUAGES), 1);
    // The texts are already German when the page opens, so the preselection must set the current
    // language before the controls are filled.
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "de82");
    EXPECT_EQ(fake::itemText(page, IDC_NEXT), "de48");
    EXPECT_EQ(fake::itemText(page, IDC_CANCEL), "de49");
    fake::clickButton(page, IDC_NEXT);
  });
  EXPECT_TRUE(RunLanguagePage());
  EXPECT_EQ(settings.Languages.currentLanguage, 1);
  EXPECT_EQ(fake::windowTitle(fake::dialogs().back().handle), "");  // keeps the template's caption
  EXPECT_FALSE(fake::moveCalls().empty());                           // centred
}

TEST_F(PagesTest, LanguagePageFallsBackToEnglishThenToTheFirst) {
  struct Case {
    std::vector<std::string> names;
    int expected;
  } cases[] = {{{"Deutsch", "English"}, 1}, {{"Deutsch", "Francais"}, 0}};
  for (const Case& c : cases) {
    uitest::useLanguages(c.names, {"a", "b"});
    fake::setUserNativeLanguageName("Italiano (Italia)");
    fake::scriptDialog([](plat::WindowHandle page) { fake::clickButton(page, IDC_NEXT); });
    EXPECT_TRUE(RunLanguagePage());
    EXPECT_EQ(settings.Languages.currentLanguage, c.expected);
  }
}

TEST_F(PagesTest, MovingThroughTheListSwitchesTheTexts) {
  uitest::useLanguages({"English", "Deutsch"}, {"en", "de"});
  fake::scriptDialog([](plat::WindowHandle page) {
    // Selecting an entry changes the texts and the current language at once, before a button is
    // pressed.
    fake::selectListItem(page, IDC_LANGUAGES, 1);
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "de82");
    EXPECT_EQ(settings.Languages.currentLanguage, 1);
    // The double click closes the page with the same result as Next, so the script presses no
    // button.
    fake::selectListItem(page, IDC_LANGUAGES, 0, true);  // a double click chooses
  });
  EXPECT_TRUE(RunLanguagePage());
  EXPECT_EQ(settings.Languages.currentLanguage, 0);
  EXPECT_EQ(fake::dialogs().back().result, IDC_NEXT);
}

// --- Greeting and password -------------------------------------------------------

TEST_F(PagesTest, GreetingPageShowsItsTextsAndReportsTheButton) {
  fake::scriptDialog([](plat::WindowHandle page) {
    EXPECT_EQ(fake::windowTitle(page), "en65");
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "Welcome");
    EXPECT_EQ(fake::itemText(page, IDC_NEXT), "en48");
    EXPECT_EQ(fake::itemText(page, IDC_CANCEL), "en49");
    fake::clickButton(page, IDC_NEXT);
  });
  EXPECT_TRUE(RunGreetingPage("Welcome"));
  fake::scriptDialog([](plat::WindowHandle page) { fake::clickButton(page, IDC_CANCEL); });
  EXPECT_FALSE(RunGreetingPage("Welcome"));
  // No script is queued for this third page, so it ends without a button, which must count as not
  // going on.
  EXPECT_FALSE(RunGreetingPage("Welcome"));  // closed without an answer
  EXPECT_EQ(dialogsOf(DLG_GREETING).size(), 3u);
}

TEST_F(PagesTest, PasswordMustMatchExactly) {
  EXPECT_TRUE(RunPasswordPage());  // no password, no page
  EXPECT_TRUE(fake::dialogs().empty());
  settings.Password = "Secret";
  automaticMode = true;  // asked for in automatic mode too
  fake::scriptDialog([](plat::WindowHandle page) {
    EXPECT_EQ(fake::windowTitle(page), "en75");
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "en76");
    EXPECT_EQ(fake::itemLimit(page, IDC_PASSWORD), 64);
    EXPECT_FALSE(fake::itemEnabled(page, IDC_NEXT));
    // Next is enabled while the field equals the password and not otherwise: other case and a
    // blank at the end both keep it disabled. The button is therefore the check itself, and Cancel
    // is the way out without the password.
    fake::typeText(page, IDC_PASSWORD, "secret");
    EXPECT_FALSE(fake::itemEnabled(page, IDC_NEXT));
    fake::typeText(page, IDC_PASSWORD, "Secret ");
    EXPECT_FALSE(fake::itemEnabled(page, IDC_NEXT));
    fake::typeText(page, IDC_PASSWORD, "Secret");
    EXPECT_TRUE(fake::itemEnabled(page, IDC_NEXT));
    fake::clickButton(page, IDC_NEXT);
  });
  EXPECT_TRUE(RunPasswordPage());
  fake::scriptDialog([](plat::WindowHandle page) { fake::clickButton(page, IDC_CANCEL); });
  EXPECT_FALSE(RunPasswordPage());
}

// --- License and readme -------------------------------------------------------------

TEST_F(PagesTest, LicensePageShowsItsTextWithPlaceholdersReplaced) {
  productName = "Demo";
  fake::scriptDialog([](plat::WindowHandle page) {
    EXPECT_EQ(fake::itemText(page, IDC_TEXT), "Terms of Demo");
    EXPECT_EQ(fake::windowTitle(page), "en44");
    EXPECT_EQ(fake::itemText(page, IDC_NEXT), "en45");
    EXPECT_EQ(fake::itemText(page, IDC_CANCEL), "en46");
    EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "en47");
    fake::clickButton(page, IDC_NEXT);
  });
  // The caller passes the text as stored, and RunTextPage replaces the placeholder for display.
  // The constant entry can thus be used for both runs.
  const std::string entry = "Terms of <product>";
  EXPECT_TRUE(RunTextPage(TextPageKind::License, entry));
  fake::scriptDialog([](plat::WindowHandle page) { fake::clickButton(page, IDC_CANCEL); });
  EXPECT_FALSE(RunTextPage(TextPageKind::License, entry));  // declined
  EXPECT_EQ(fake::dialogs().back().result, IDC_CANCEL);
}

// Each kind of page looks at its own template flag: in the last case the readme page gets the
// license's flag and still uses DLG_README.
TEST_F(PagesTest, TextPagesUseTheirTemplatesAndStrings) {
  struct Case {
    TextPageKind kind;
    std::uint32_t word2;
    const char* templateName;
    const char* title;
    const char* next;
  } cases[] = {
      {TextPageKind::License, 0, DLG_LICENSE, "en44", "en45"},
      {TextPageKind::License, kWord2LicenseSecondTemplate, DLG_LICENSE2, "en44", "en45"},
      {TextPageKind::Readme, 0, DLG_README, "en50", "en48"},
      {TextPageKind::Readme, kWord2ReadmeSecondTemplate, DLG_README2, "en50", "en48"},
      {TextPageKind::Readme, kWord2LicenseSecondTemplate, DLG_README, "en50", "en48"},
  };
  for (const Case& c : cases) {
    settings.ProductFlags = ProductFlags::fromWords(0, c.word2);
    // Capturing the case by reference is fine because the script runs within the same pass of the
    // loop, inside RunTextPage.
    fake::scriptDialog([&c](plat::WindowHandle page) {
      EXPECT_EQ(fake::windowTitle(page), c.title);
      EXPECT_EQ(fake::itemText(page, IDC_NEXT), c.next);
      EXPECT_EQ(fake::itemText(page, IDC_TEXT), "Text");
      fake::clickButton(page, IDC_NEXT);
    });
    EXPECT_TRUE(RunTextPage(c.kind, "Text"));
    EXPECT_EQ(fake::dialogs().back().templateName, c.templateName);
  }
}

// --- Summary ----------------------------------------------------------------------------

TEST_F(PagesTest, SummaryOffersOnlyWhatTheSettingsName) {
  struct Case {
    std::string open, run;
    std::uint32_t word1, word2;
    std::string errors;
    bool openShown, runShown, logShown;
  } cases[] = {
      {"", "", 0, 0, "", false, false, false},
      {"", "", 0, kWord2OfferShowLog, "", false, false, false},
      {"", "", kWord1AlwaysWriteLog, kWord2OfferShowLog, "", false, false, true},
      {"", "", 0, kWord2OfferShowLog, "a problem\r\n", false, false, true},
      {"readme.txt", "", kWord1AlwaysWriteLog, 0, "", true, false, false},
      {"readme.txt", "tool.exe", 0, 0, "", true, true, false},
  };
  for (const Case& c : cases) {
    settings.FinishOpenTarget = c.open;
    settings.FinishRunCommand = c.run;
    settings.ProductFlags = ProductFlags::fromWords(c.word1, c.word2);
    errorText = c.errors;
    fake::scriptDialog([&c](plat::WindowHandle page) {
      EXPECT_EQ(fake::windowTitle(page), "en43");
      EXPECT_EQ(fake::itemText(page, IDC_PROMPT), "en42");
      EXPECT_EQ(fake::itemVisible(page, IDC_OPEN), c.openShown);
      EXPECT_EQ(fake::itemVisible(page, IDC_RUN), c.runShown);
      EXPECT_EQ(fake::itemVisible(page, IDC_VIEWLOG), c.logShown);
      // The open and run boxes start ticked whenever they are shown, but the log box starts
      // unticked even then.
      EXPECT_EQ(fake::itemChecked(page, IDC_OPEN), c.openShown);
      EXPECT_EQ(fake::itemChecked(page, IDC_RUN), c.runShown);
      EXPECT_FALSE(fake::itemChecked(page, IDC_VIEWLOG));
      if (c.logShown) EXPECT_EQ(fake::itemText(page, IDC_VIEWLOG), "en85");
      if (c.openShown) EXPECT_EQ(fake::itemText(page, IDC_OPEN), "en83");
      if (c.runShown) EXPECT_EQ(fake::itemText(page, IDC_RUN), "en84");
      fake::clickButton(page, IDC_NEXT);
    });
    RunSummaryPage();
    // Pressing Next without touching a box keeps these starting ticks, and a box that was not
    // offered must leave its global false.
    EXPECT_EQ(openAtExit, c.openShown);
    EXPECT_EQ(runAtExit, c.runShown);
    EXPECT_FALSE(viewLogAtExit);
  }
}

TEST_F(PagesTest, SummaryTakesTheUsersTicks) {
  settings.FinishOpenTarget = "readme.txt";
  settings.FinishRunCommand = "tool.exe";
  settings.ProductFlags = ProductFlags::fromWords(kWord1AlwaysWriteLog, kWord2OfferShowLog);
  fake::scriptDialog([](plat::WindowHandle page) {
    // The run box is left alone, so it must come back with its starting tick, while the other two
    // come back changed.
    fake::setChecked(page, IDC_OPEN, false);
    fake::setChecked(page, IDC_VIEWLOG, true);
    fake::clickButton(page, IDC_NEXT);
  });
  RunSummaryPage();
  EXPECT_FALSE(openAtExit);
  EXPECT_TRUE(runAtExit);
  EXPECT_TRUE(viewLogAtExit);
}

// --- Questions ---------------------------------------------------------------------------

TEST_F(PagesTest, QuestionBoxesCarryTheLanguagesButtonWords) {
  uitest::useLanguages({"English", "Deutsch"}, {"en", "de"});
  settings.Languages.currentLanguage = 1;
  // The answers are used up in order: No for the first question, OK for the second.
  fake::answerMessageBoxes({plat::kIdNo, plat::kIdOk});
  EXPECT_FALSE(AskYesNo("Go on?", "Caption"));
  EXPECT_TRUE(AskOkCancel("Sure?", "Caption"));
  ASSERT_EQ(fake::buttonTextHooks().size(), 2u);
  // Each box needs its own hook, since the system would otherwise label the buttons in its own
  // language and not in the chosen one. The first hook must see 0 boxes before it and the second
  // 1.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(fake::buttonTextHooks()[i].yes, "de79");
    EXPECT_EQ(fake::buttonTextHooks()[i].no, "de80");
    EXPECT_EQ(fake::buttonTextHooks()[i].cancel, "de49");
    EXPECT_EQ(fake::buttonTextHooks()[i].boxesBefore, i);  // set before its box opened
  }
  ASSERT_EQ(fake::messageBoxes().size(), 2u);
  EXPECT_EQ(fake::messageBoxes()[0].style, plat::kMbYesNo | plat::kMbIconQuestion);
  EXPECT_EQ(fake::messageBoxes()[1].style, plat::kMbOkCancel | plat::kMbIconQuestion);
  EXPECT_EQ(fake::messageBoxes()[0].text, "Go on?");
}

TEST_F(PagesTest, QuestionsBelongToTheProgressWindowWhenThereIsOne) {
  // The handles are made-up numbers; the test compares values and opens no window.
  backgroundWindow = 0x4440;
  EXPECT_EQ(QuestionOwner(), 0x4440u);
  // Both windows are set now, and the progress window must win.
  progressWindow = 0x5550;
  EXPECT_EQ(QuestionOwner(), 0x5550u);
  // The globals are put back so that no later test gets a made-up handle as the owner of its
  // boxes.
  progressWindow = 0;
  backgroundWindow = 0;
}

TEST_F(PagesTest, ConfirmCancelEndsOnlyOnYes) {
  fake::answerMessageBoxes({plat::kIdNo});
  // After No the call simply returns and the caller goes on; after Yes it does not return at all
  // but ends the process, which the fake shows as an exception.
  ConfirmCancel();
  EXPECT_EQ(fake::messageBoxes().back().text, "en28");
  EXPECT_EQ(fake::messageBoxes().back().caption, "en20");
  fake::answerMessageBoxes({plat::kIdYes});
  EXPECT_THROW(ConfirmCancel(), fake::ProcessExit);
}

// --- Closing listed windows -------------------------------------------------------

TEST_F(PagesTest, ClosesTheFirstMatchingEntryOfThePhase) {
  // The fake's own windows are removed first, so that the four added below are the ones that can
  // match.
  fake::clearWindows();
  auto add = [](const char* cls, const char* title) {
    fake::FakeWindow w;
    w.className = cls;
    w.text = title;
    return fake::addWindow(w);
  };
  const plat::WindowHandle editor = add("EditorFrame", "Untitled - Editor");
  const plat::WindowHandle viewer = add("Viewer", "Pictures");
  // This window differs from the first one in case alone and must stay open, so class names are
  // compared exactly.
  const plat::WindowHandle other = add("editorframe", "untitled - editor");  // case differs
  const plat::WindowHandle uninstallOnly = add("Tray", "Tray");
  // The viewer is minimised, to check that such a window is restored as well as closed.
  fake::setIconic(viewer, true, plat::Rect{});
  // An empty class or title in an entry places no demand on the window, but an entry with both
  // empty must match nothing, or it would close every window on the desktop. The third field is a
  // set of phases, so one entry can serve both installing and uninstalling.
  settings.AutoClose = {
      {"EditorFrame", "", kAutoCloseBeforeInstall},
      {"", "Pictures", kAutoCloseBeforeInstall | kAutoCloseBeforeUninstall},
      {"Tray", "", kAutoCloseBeforeUninstall},
      {"", "", kAutoCloseBeforeInstall},  // matches nothing
  };
  // The 1 stands for the phase before installing, so the Tray entry is not used yet.
  CloseListedWindows(1);
  std::vector<plat::WindowHandle> closed;
  // The close request has to be posted: a sent message would make the installer wait for the other
  // program, which may be asking its user about unsaved work.
  for (const fake::WindowMessage& m : fake::windowMessages())
    if (m.message == plat::kWmClose && m.posted) closed.push_back(m.window);
  EXPECT_EQ(closed, (std::vector<plat::WindowHandle>{editor, viewer}));
  (void)other;
  (void)uninstallOnly;
  bool restored = false;
  // The first argument of the recorded call is the window and the second the show command.
  for (const fake::GdiCall& call : fake::gdiCalls("showWindow"))
    if (static_cast<plat::WindowHandle>(call.args[0]) == viewer && call.args[1] == plat::kSwRestore) restored = true;
  EXPECT_TRUE(restored);
  // Only the entries for the uninstaller stay.
  ASSERT_EQ(settings.AutoClose.size(), 2u);
  // The Pictures entry names both phases, so it stays for the uninstaller although it has just
  // been used. The entry for EditorFrame was for installing alone and is dropped.
  EXPECT_EQ(settings.AutoClose[0].WindowTitle, "Pictures");
  EXPECT_EQ(settings.AutoClose[1].WindowClass, "Tray");
  fake::clearWindows();
}

}  // namespace
