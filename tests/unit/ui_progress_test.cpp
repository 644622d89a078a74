#include <gtest/gtest.h>

#include "resources/dialog_ids.h"
#include "run/end_process.h"
#include "sg_core/file_specs.h"
#include "tests/unit/ui_test_support.h"
#include "ui/background_window.h"
#include "ui/pages.h"

namespace {

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    uitest::freshRun();
  }
  void TearDown() override { DestroyProgressWindow(); }
};

TEST_F(ProgressTest, InstallationAndUninstallationTexts) {
  struct Case {
    bool uninstall;
    const char* caption;
    const char* heading;
  } cases[] = {{false, "en54", "en39"}, {true, "en55", "en71"}};
  for (const Case& c : cases) {
    commandLineOptions.uninstallRequested = c.uninstall;
    CreateProgressWindow();
    ASSERT_NE(progressWindow, 0u);
    EXPECT_EQ(fake::dialogs().back().templateName, DLG_PROGRESS);
    EXPECT_FALSE(fake::dialogs().back().modal);
    EXPECT_EQ(fake::windowTitle(progressWindow), c.caption);
    EXPECT_EQ(fake::itemText(progressWindow, IDC_PROMPT), c.heading);
    EXPECT_EQ(fake::itemText(progressWindow, IDC_CANCEL), "en49");
    EXPECT_EQ(progressBar, plat::getDlgItem(progressWindow, IDC_PROGRESS));
    EXPECT_EQ(fake::itemEnabled(progressWindow, IDC_CANCEL), !c.uninstall);
    DestroyProgressWindow();
    EXPECT_EQ(progressWindow, 0u);
    EXPECT_EQ(progressBar, 0u);
  }
}

TEST_F(ProgressTest, NoCancelFlagDisablesAndIgnoresCancel) {
  settings.ProductFlags = ProductFlags::fromWords(kWord1NoCancel, 0);
  CreateProgressWindow();
  EXPECT_FALSE(fake::itemEnabled(progressWindow, IDC_CANCEL));
  fake::sendToDialog(progressWindow, plat::kWmCommand, IDC_CANCEL, 1);
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(ProgressTest, CancelClickedDuringCopyingAsksAndEnds) {
  CreateProgressWindow();
  const plat::WindowHandle window = progressWindow;
  fake::answerMessageBoxes({plat::kIdNo, plat::kIdYes});
  fake::queueMessage([window] {
    fake::clickButton(window, IDC_CANCEL);
    return false;
  });
  SetProgressPosition(40);  // No: the copying goes on
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "en28");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "en20");
  fake::queueMessage([window] {
    fake::clickButton(window, IDC_CANCEL);
    return false;
  });
  EXPECT_THROW(SetProgressStatus("copying"), fake::ProcessExit);
}

TEST_F(ProgressTest, CancelWithoutAControlHandleIsNotAClick) {
  CreateProgressWindow();
  fake::sendToDialog(progressWindow, plat::kWmCommand, IDC_CANCEL, 0);  // e.g. an accelerator
  EXPECT_TRUE(fake::messageBoxes().empty());
}

TEST_F(ProgressTest, EscapeAndTheCloseBoxAreTheCancelButton) {
  struct Case {
    const char* what;
    bool uninstall;
    std::uint64_t word1;
    bool asks;
  } cases[] = {
      {"installation", false, 0, true},
      {"uninstallation", true, 0, false},
      {"no cancel offered", false, kWord1NoCancel, false},
  };
  for (const Case& c : cases) {
    for (void (*key)(plat::WindowHandle) : {fake::pressEscape, fake::clickCloseBox}) {
      uitest::freshRun();
      commandLineOptions.uninstallRequested = c.uninstall;
      settings.ProductFlags = ProductFlags::fromWords(static_cast<std::uint32_t>(c.word1), 0);
      CreateProgressWindow();
      fake::answerMessageBoxes({plat::kIdNo});
      const std::size_t before = fake::messageBoxes().size();
      key(progressWindow);
      ASSERT_EQ(fake::messageBoxes().size() - before, c.asks ? 1u : 0u) << c.what;
      if (c.asks) EXPECT_EQ(fake::messageBoxes().back().text, "en28") << c.what;
      DestroyProgressWindow();
    }
  }
}

TEST_F(ProgressTest, RefusesTheEndOfTheSession) {
  CreateProgressWindow();
  EXPECT_NE(fake::sendToDialog(progressWindow, plat::kWmQueryEndSession, 0, 0), 0);
  EXPECT_EQ(fake::dialogResultValue(progressWindow), 0);
}

TEST_F(ProgressTest, StatusAndPositionReachTheWindowAndPump) {
  SetProgressStatus("no window yet");  // harmless without a window
  SetProgressPosition(10);
  CreateProgressWindow();
  const int before = fake::pumpCount();
  SetProgressStatus("100% of <product>");  // shown as it stands
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "100% of <product>");
  SetProgressStatusf("%d of %d", 3, 7);
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "3 of 7");
  SetProgressPosition(55);
  EXPECT_EQ(fake::pumpCount(), before + 3);
}

// File lines come faster than anyone reads them: within the interval only
// the first is shown, the last one held is shown at the end, and any other
// status line replaces a held one. The time between lines decides, not
// their number.
TEST_F(ProgressTest, FileLinesAreThrottledAndTheLastOneIsShown) {
  CreateProgressWindow();
  SetProgressStatus("phase");
  SetProgressFileStatus("a >>> C:\\App\\a");
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "a >>> C:\\App\\a");
  const int pumped = fake::pumpCount();
  SetProgressFileStatus("b >>> C:\\App\\b");
  SetProgressFileStatus("c >>> C:\\App\\c");
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "a >>> C:\\App\\a");
  EXPECT_EQ(fake::pumpCount(), pumped);  // a held line leaves the messages to the caller's loop
  fake::advanceClock(kFileStatusInterval - 1);
  SetProgressFileStatus("d >>> C:\\App\\d");
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "a >>> C:\\App\\a");
  fake::advanceClock(1);
  SetProgressFileStatus("e >>> C:\\App\\e");
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "e >>> C:\\App\\e");
  SetProgressFileStatus("f >>> C:\\App\\f");
  ShowPendingProgressStatus();
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "f >>> C:\\App\\f");
  ShowPendingProgressStatus();  // nothing held any more
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "f >>> C:\\App\\f");

  // Another status line (a chunk being unpacked) drops the held file line,
  // and the next file line after it is shown at once.
  SetProgressFileStatus("g >>> C:\\App\\g");
  SetProgressStatus("en29");
  ShowPendingProgressStatus();
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "en29");
  SetProgressFileStatus("h >>> C:\\App\\h");
  EXPECT_EQ(fake::itemText(progressWindow, IDC_STATUS), "h >>> C:\\App\\h");
}

// Between the files of an extraction the queue is looked at no more often
// than every kPumpInterval; any other look counts too.
TEST_F(ProgressTest, ExtractionLooksAtTheQueueNowAndThen) {
  CreateProgressWindow();
  PumpMessages();
  const int before = fake::pumpCount();
  PumpMessagesNowAndThen();
  EXPECT_EQ(fake::pumpCount(), before);  // the queue was looked at just now
  fake::advanceClock(kPumpInterval);
  PumpMessagesNowAndThen();
  EXPECT_EQ(fake::pumpCount(), before + 1);
  PumpMessagesNowAndThen();
  fake::advanceClock(kPumpInterval - 1);
  PumpMessagesNowAndThen();
  EXPECT_EQ(fake::pumpCount(), before + 1);
  SetProgressPosition(50);  // pumps, and restarts the interval
  fake::advanceClock(kPumpInterval - 1);
  PumpMessagesNowAndThen();
  EXPECT_EQ(fake::pumpCount(), before + 2);
  fake::advanceClock(1);
  PumpMessagesNowAndThen();
  EXPECT_EQ(fake::pumpCount(), before + 3);
}

TEST_F(ProgressTest, FileSearchDispatchesAtMost100WaitingMessages) {
  fake::putFile("C:\\App\\a.txt", "a");
  static int delivered = 0;
  delivered = 0;
  for (int i = 0; i < 150; ++i)
    fake::queueMessage([] {
      ++delivered;
      return false;
    });
  std::vector<std::string> found;
  ResolveFileSpecs("C:\\App\\*.txt", found, "");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(delivered, 100);
  EXPECT_EQ(fake::queuedMessageCount(), 50u);
  // The next search takes the rest; the progress window's pump takes all.
  ResolveFileSpecs("C:\\App\\*.txt", found, "");
  EXPECT_EQ(delivered, 150);
  for (int i = 0; i < 150; ++i)
    fake::queueMessage([] {
      ++delivered;
      return false;
    });
  SetProgressPosition(20);
  EXPECT_EQ(delivered, 300);
  EXPECT_EQ(fake::queuedMessageCount(), 0u);
}

TEST_F(ProgressTest, PhaseDelayWaitsFromTheTimerStart) {
  RestartPhaseTimer();
  const std::uint32_t start = plat::getTickCount();
  WaitPhaseDelay(500);
  const std::uint32_t waited = plat::getTickCount() - start;
  EXPECT_GE(waited, 500u);
  EXPECT_LT(waited, 600u);
  // Time already spent in the phase counts.
  RestartPhaseTimer();
  fake::advanceClock(450);
  const int pumps = fake::pumpCount();
  WaitPhaseDelay(500);
  EXPECT_LE(fake::pumpCount() - pumps, 3);
}

TEST_F(ProgressTest, PhaseDelayStopsOnQuitAndInAutomaticMode) {
  RestartPhaseTimer();
  fake::queueMessage([] { return true; });
  const std::uint32_t start = plat::getTickCount();
  WaitPhaseDelay(5000);
  EXPECT_EQ(plat::getTickCount(), start);
  automaticMode = true;
  const int pumps = fake::pumpCount();
  WaitPhaseDelay(5000);
  EXPECT_EQ(fake::pumpCount(), pumps);
}

TEST_F(ProgressTest, PlacedByDialogPositionAtCreation) {
  settings.DialogPosition = 1;
  CreateProgressWindow();
  EXPECT_EQ(fake::windowRect(progressWindow).left, 0);
  EXPECT_EQ(fake::windowRect(progressWindow).top, 0);
}

}  // namespace
