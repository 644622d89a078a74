/*
 * Checks where windows land on the screen. The first three tests call the calculations
 * CentredPlace and ProgressWindowOrigin with plain numbers. The fixture tests give a made-up
 * window handle a rectangle in the fake GDI layer, call PlaceProgressWindow or CentrePage, and
 * read the outcome back from the same layer. The window's rectangle, and the work area where it is
 * used, have to be set before the placing call, which computes from them.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_gdi.h"
#include "tests/unit/ui_test_support.h"
#include "ui/pages.h"
#include "ui/placement.h"

namespace {

TEST(CentredPlaceTest, CentresAndCutsToTheScreen) {
  // An odd remainder rounds down: (1024 - 401) / 2 gives 311. A window larger than the screen is
  // cut to it and starts at 0, so width 2000 becomes 1024.
  struct Case {
    int width, height, screenWidth, screenHeight;
    WindowPlace expected;
  } cases[] = {
      {400, 300, 1024, 768, {312, 234, 400, 300}},
      {401, 301, 1024, 768, {311, 233, 401, 301}},
      {2000, 300, 1024, 768, {0, 234, 1024, 300}},
      {400, 900, 1024, 768, {312, 0, 400, 768}},
  };
  for (const Case& c : cases) {
    WindowPlace p = CentredPlace(c.width, c.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

TEST(ProgressWindowOriginTest, NinePositions) {
  // A work area below a 40-pixel taskbar at the top.
  const plat::Rect area{0, 40, 1024, 768};
  // Positions 1 to 3 expect top 0, not the area's 40. The middle row does count from the area:
  // halfway between 40 and 768 is 404, less half the height gives 354.
  struct Case {
    int position, left, top;
  } cases[] = {
      {0, 512 - 100, 404 - 50}, {1, 0, 0},      {2, 412, 0},       {3, 824, 0},          {4, 0, 668},
      {5, 412, 668},            {6, 824, 668}, {7, 0, 404 - 50}, {8, 824, 404 - 50},
  };
  for (const Case& c : cases) {
    int left = -1, top = -1;
    ASSERT_TRUE(ProgressWindowOrigin(c.position, area, 200, 100, &left, &top)) << c.position;
    EXPECT_EQ(left, c.left) << c.position;
    EXPECT_EQ(top, c.top) << c.position;
  }
  int left = 7, top = 7;
  EXPECT_FALSE(ProgressWindowOrigin(9, area, 200, 100, &left, &top));
  EXPECT_FALSE(ProgressWindowOrigin(-1, area, 200, 100, &left, &top));
  // A refused position must leave the caller's value unwritten.
  EXPECT_EQ(left, 7);
}

TEST(ProgressWindowOriginTest, OddSizesCentreByHalving) {
  int left = 0, top = 0;
  ASSERT_TRUE(ProgressWindowOrigin(0, plat::Rect{0, 0, 1023, 767}, 201, 101, &left, &top));
  EXPECT_EQ(left, 511 - 100);
  EXPECT_EQ(top, 383 - 50);
}

class PlaceWindowTest : public testing::Test {
 protected:
  void SetUp() override { uitest::freshRun(); }
};

TEST_F(PlaceWindowTest, PositionSixMeetsTheWorkAreaCorner) {
  fake::setWorkArea(true, plat::Rect{0, 0, 1024, 728});
  const plat::WindowHandle w = 0x9000;
  fake::setWindowRect(w, plat::Rect{5, 5, 205, 105});
  PlaceProgressWindow(w, 6, true);
  EXPECT_EQ(fake::windowRect(w).right, 1024);
  EXPECT_EQ(fake::windowRect(w).bottom, 728);
}

TEST_F(PlaceWindowTest, ScreenIsUsedWithoutTheWorkArea) {
  fake::setWorkArea(true, plat::Rect{0, 40, 1024, 768});
  const plat::WindowHandle w = 0x9000;
  fake::setWindowRect(w, plat::Rect{5, 5, 205, 105});
  PlaceProgressWindow(w, 1, true);  // the taskbar at the top does not matter
  EXPECT_EQ(fake::windowRect(w).left, 0);
  EXPECT_EQ(fake::windowRect(w).top, 0);
  PlaceProgressWindow(w, 6, false);  // the screen as 0,0,1023,767
  EXPECT_EQ(fake::windowRect(w).right, 1023);
  EXPECT_EQ(fake::windowRect(w).bottom, 767);
  fake::setWorkArea(false, plat::Rect{});
  PlaceProgressWindow(w, 3, true);  // a failed query falls back to the screen
  EXPECT_EQ(fake::windowRect(w).right, 1023);
}

TEST_F(PlaceWindowTest, MinimisedWindowsMoveTheirNormalPlace) {
  const plat::WindowHandle w = 0x9000;
  // The icon is 36 wide, the normal place 200. Centring by the icon would give x 494 on the
  // 1024-pixel screen instead of the 412 expected below.
  fake::setWindowRect(w, plat::Rect{0, 0, 36, 20});
  fake::setIconic(w, true, plat::Rect{100, 100, 300, 200});
  PlaceProgressWindow(w, 1, false);
  EXPECT_EQ(fake::normalRect(w).left, 0);
  EXPECT_EQ(fake::normalRect(w).right, 200);
  EXPECT_EQ(fake::windowRect(w).right, 36);  // the icon stays
  CentrePage(w);
  ASSERT_FALSE(fake::moveCalls().empty());
  EXPECT_EQ(fake::moveCalls().back().width, 200);  // the normal size, centred
  EXPECT_EQ(fake::moveCalls().back().x, 412);
}

TEST_F(PlaceWindowTest, UnknownPositionLeavesTheWindow) {
  const plat::WindowHandle w = 0x9000;
  fake::setWindowRect(w, plat::Rect{5, 6, 205, 106});
  PlaceProgressWindow(w, 12, true);
  EXPECT_TRUE(fake::moveCalls().empty());
}

}  // namespace
