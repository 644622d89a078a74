// The fake's window list behaves like Windows' for the calls that find
// dialogs and their controls, so code that closes or answers windows can be
// tested natively.
#include <gtest/gtest.h>

#include "platform/fake/fake_windows.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

// Builds a small desktop for each test and checks how the fake lists, searches and describes
// windows and how it records messages. The fixture adds an editor in process 20, and in process 30
// a visible question box with a text and two buttons, plus a hidden dialog. The tests compare
// against the handles returned by addWindow, so the box has to be added before the children that
// name it as parent. The window list is global and is cleared before and after each test.
class FakeWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::clearWindows();
    editor = fake::addWindow({0, 0, "Notepad", "notes.txt - Notepad", 20, 0, true});
    box = fake::addWindow({0, 0, "#32770", "Question", 30, 0, true});
    text = fake::addWindow({0, box, "Static", "Continue?", 30, 0xFFFF, true});
    yes = fake::addWindow({0, box, "Button", "&Yes", 30, plat::kIdYes, true});
    no = fake::addWindow({0, box, "Button", "&No", 30, plat::kIdNo, true});
    hidden = fake::addWindow({0, 0, "#32770", "Hidden", 30, 0, false});
  }
  void TearDown() override { fake::clearWindows(); }

  plat::WindowHandle editor = 0, box = 0, text = 0, yes = 0, no = 0, hidden = 0;
};

TEST_F(FakeWindows, EnumeratesTopLevelAndChildWindowsInCreationOrder) {
  // Hidden windows are listed too, so callers must check visibility themselves; child windows are
  // left out.
  EXPECT_EQ(plat::enumWindows(), (std::vector<plat::WindowHandle>{editor, box, hidden}));
  EXPECT_EQ(plat::enumChildWindows(box), (std::vector<plat::WindowHandle>{text, yes, no}));
  EXPECT_TRUE(plat::enumChildWindows(editor).empty());
}

TEST_F(FakeWindows, FindWindowExWalksMatchesOneAfterAnother) {
  // Class names compare without regard to case, as Windows does.
  EXPECT_EQ(plat::findWindowEx(0, 0, "#32770", ""), box);
  // The second argument is the window to continue after. Passing the last match gives the next
  // one, and 0 ends the walk.
  EXPECT_EQ(plat::findWindowEx(0, box, "#32770", ""), hidden);
  EXPECT_EQ(plat::findWindowEx(0, hidden, "#32770", ""), 0u);
  EXPECT_EQ(plat::findWindowEx(0, 0, "notepad", ""), editor);
  // An empty class or title matches anything, so this searches by title alone.
  EXPECT_EQ(plat::findWindowEx(0, 0, "", "Question"), box);
  EXPECT_EQ(plat::findWindowEx(box, text, "BUTTON", ""), yes);
  EXPECT_EQ(plat::findWindowEx(box, yes, "Button", ""), no);
}

TEST_F(FakeWindows, ReportsTextsClassesOwnersAndControls) {
  EXPECT_EQ(plat::getWindowText(box), "Question");
  EXPECT_EQ(plat::getClassName(text), "Static");
  EXPECT_EQ(plat::getDlgItem(box, plat::kIdNo), no);
  EXPECT_EQ(plat::getDlgItem(box, plat::kIdOk), 0u);
  EXPECT_EQ(plat::getDlgCtrlId(yes), plat::kIdYes);
  EXPECT_FALSE(plat::isWindowVisible(hidden));
  std::uint32_t pid = 0;
  EXPECT_NE(plat::getWindowThreadProcessId(editor, &pid), 0u);
  EXPECT_EQ(pid, 20u);
  // No window has this handle; the result is an empty text.
  EXPECT_EQ(plat::getWindowText(0x7777), "");
}

TEST_F(FakeWindows, FocusIsFoundThroughTheOwningThread) {
  // The last flag gives this field the focus. It belongs to process 30 like the box, so the box's
  // thread finds it, while the editor's thread in process 20 has no focused window.
  const plat::WindowHandle field = fake::addWindow({0, box, "Edit", "", 30, 1015, true, true});
  EXPECT_EQ(plat::getFocusedWindow(plat::getWindowThreadProcessId(box, nullptr)), field);
  EXPECT_EQ(plat::getFocusedWindow(plat::getWindowThreadProcessId(editor, nullptr)), 0u);
  EXPECT_EQ(plat::getFocusedWindow(0), 0u);
}

TEST_F(FakeWindows, RecordsMessagesAndRejectsPostsToMissingWindows) {
  EXPECT_TRUE(plat::postMessage(box, plat::kWmCommand, plat::kIdNo, static_cast<std::intptr_t>(no)));
  // Sets what sendMessage returns; the message is still recorded, marked as not posted.
  fake::setSendMessageResult(5);
  EXPECT_EQ(plat::sendMessage(editor, plat::kWmClose, 0, 0), 5);
  ASSERT_EQ(fake::windowMessages().size(), 2u);
  EXPECT_TRUE(fake::windowMessages()[0].posted);
  EXPECT_EQ(fake::windowMessages()[0].wParam, static_cast<std::uintptr_t>(plat::kIdNo));
  EXPECT_EQ(fake::windowMessages()[1].message, plat::kWmClose);
  EXPECT_FALSE(fake::windowMessages()[1].posted);

  EXPECT_FALSE(plat::postMessage(0x7777, plat::kWmClose, 0, 0));
  EXPECT_EQ(plat::getLastError(), plat::kErrorInvalidWindowHandle);
  // The rejected post is not recorded, so the count stays at two.
  EXPECT_EQ(fake::windowMessages().size(), 2u);
}

}  // namespace
