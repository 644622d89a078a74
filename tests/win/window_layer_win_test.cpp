// Windows of our own against the real system (under Wine): portable window
// procedures behind their native trampolines, subclassing, the background
// window's messages and the font and text calls.
#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "ui/background_text.h"
#include "ui/background_window.h"

namespace {

constexpr std::uint32_t kProbe = 0x0400 + 17;  // WM_USER + 17

struct Seen {
  std::uintptr_t window = 0, wParam = 0;
  std::intptr_t lParam = 0;
  int calls = 0;
};
Seen seenA, seenB;

std::intptr_t procA(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message != kProbe) return plat::defWindowProc(window, message, wParam, lParam);
  seenA = Seen{window, wParam, lParam, seenA.calls + 1};
  return 42;
}
std::intptr_t procB(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (message != kProbe) return plat::defWindowProc(window, message, wParam, lParam);
  seenB = Seen{window, wParam, lParam, seenB.calls + 1};
  return -7;
}

TEST(WindowLayer, PortableProceduresReceiveTheirMessages) {
  const plat::ModuleHandle instance = plat::getModuleHandle();
  ASSERT_NE(plat::registerClass(0, procA, instance, "Vorlune Probe A"), 0);
  // The same procedure again takes the same trampoline.
  ASSERT_NE(plat::registerClass(0, procA, instance, "Vorlune Probe A2"), 0);
  // A class name registered twice is refused.
  EXPECT_EQ(plat::registerClass(0, procA, instance, "Vorlune Probe A"), 0);

  plat::WindowHandle w = plat::createWindowEx(0, "Vorlune Probe A", "probe", plat::kWsPopup, 10, 20, 200, 100, 0,
                                              instance);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(plat::sendMessage(w, kProbe, 7, -9), 42);
  EXPECT_EQ(seenA.window, w);
  EXPECT_EQ(seenA.wParam, 7u);
  EXPECT_EQ(seenA.lParam, -9);

  plat::Rect client;
  ASSERT_TRUE(plat::getClientRect(w, &client));
  EXPECT_EQ(client.right - client.left, 200);
  EXPECT_EQ(client.bottom - client.top, 100);

  // Subclassing sends the next messages to the new procedure.
  ASSERT_TRUE(plat::setWindowProc(w, procB));
  const int before = seenA.calls;
  EXPECT_EQ(plat::sendMessage(w, kProbe, 1, 2), -7);
  EXPECT_EQ(seenB.calls, 1);
  EXPECT_EQ(seenA.calls, before);
  EXPECT_TRUE(plat::setWindowText(w, "renamed"));
  EXPECT_EQ(plat::getWindowText(w), "renamed");
  EXPECT_TRUE(plat::destroyWindow(w));
}

TEST(WindowLayer, BackgroundWindowAnswersItsMessages) {
  backgroundSettings.FullScreen = false;
  backgroundSettings.TaskbarText = "Vorlune background probe";
  backgroundSettings.TopColor = 0x00FF0000;
  backgroundSettings.BottomColor = 0x000000FF;
  backgroundSettings.DisplayTitle = "Probe\r\nTwo lines";
  backgroundSettings.TitlePosition = 5;
  plat::WindowHandle w = CreateBackgroundWindow(plat::getModuleHandle(), 0);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(plat::getClassName(w), "ZOR Window Class");
  EXPECT_EQ(plat::getWindowText(w), "Vorlune background probe");
  plat::Handle dc = plat::getDC(w);
  EXPECT_EQ(plat::sendMessage(w, plat::kWmEraseBkgnd, dc, 0), 1);
  plat::releaseDC(w, dc);
  EXPECT_EQ(plat::sendMessage(w, plat::kWmPaint, 0, 0), 0);
  CloseBackgroundWindow();
  EXPECT_EQ(backgroundWindow, 0u);
}

TEST(WindowLayer, FontsAndText) {
  // A family of the build's own (tests/wine/font_fixture.py), so that the
  // answer does not depend on the host fonts Wine happens to offer. Faces
  // are asked for in lower case, so the letter case given is free.
  const std::string font = JoinPath(JoinPath(ExecutableFolder(), "fixtures"), "VorluneWindow.ttf");
  ASSERT_GT(plat::addFontResource(font), 0) << font;
  EXPECT_TRUE(IsFontInstalled("Vorlune WINDOW Sans"));
  EXPECT_FALSE(IsFontInstalled("Vorlune No Such Face"));
  EXPECT_EQ(PickInstalledFont("Vorlune No Such Face, Vorlune Window Sans"), "Vorlune Window Sans");
  EXPECT_EQ(PickInstalledFont("Vorlune No Such Face"), "Arial");

  // Measured in that family too: a machine may have no other font at all.
  plat::Handle dc = plat::getDC(0);
  plat::Handle face = plat::createFont(-20, 0, 0, 0, plat::kFwNormal, false, false, false, plat::kDefaultCharset,
                                       plat::kOutTtPrecis, plat::kClipDefaultPrecis, plat::kProofQuality,
                                       plat::kDefaultPitch | plat::kFfDontCare, "Vorlune Window Sans");
  ASSERT_NE(face, 0u);
  plat::Handle previous = plat::selectObject(dc, face);
  TextExtent one = MeasureTextLines(dc, "WWWW", 4);
  TextExtent two = MeasureTextLines(dc, "WWWW\r\ni", 7);
  EXPECT_GT(one.width, 0);
  EXPECT_GT(one.height, 0);
  EXPECT_EQ(two.width, one.width);  // the widest line
  EXPECT_EQ(two.height, 2 * one.height);
  plat::selectObject(dc, previous);
  plat::deleteObject(face);
  plat::releaseDC(0, dc);
  EXPECT_TRUE(plat::removeFontResource(font));
}

}  // namespace
