// The background window on the fake machine: creation, erasing, the texts
// and the page picture.
#include "ui/background_window.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/fake/fake.h"
#include "platform/fake/fake_gdi.h"
#include "platform/fake/fake_windows.h"
#include "run/end_process.h"
#include "sg_core/whole_file.h"
#include "ui/background_text.h"
#include "ui/page_picture.h"

namespace {

using Args = std::vector<std::int64_t>;

// The settings, the window handle and the class flag under test are process-wide globals, so
// whatever one test leaves in them would reach the next. SetUp puts them back to their starting
// values, and a test then changes just the fields it is about before it creates a window, erases
// or paints and reads the recorded GDI calls.
class BackgroundWindow : public testing::Test {
 protected:
  void SetUp() override {
    TakeBackgroundSettingsFrom(nullptr);
    backgroundSettings = BackgroundSettings();
    backgroundClassRegistered = false;
    backgroundWindow = 0;
    // Creating a window stores CloseBackgroundWindow in endProcessHooks, so the hooks are kept
    // here and put back in TearDown.
    savedHooks = endProcessHooks;
  }
  void TearDown() override {
    endProcessHooks = savedHooks;
    backgroundWindow = 0;
  }
  // A created window with the given client size, the calls so far forgotten.
  std::uintptr_t window(int width, int height) {
    std::uintptr_t w = CreateBackgroundWindow(plat::getModuleHandle(), 0);
    // The size is set by hand after creation, because a full-screen window is created with a zero
    // rectangle. Clearing the calls last means that a test's counts and indexes start with its own
    // first drawing call, also when it makes several windows in a loop.
    fake::setClientSize(w, width, height);
    fake::clearGdiCalls();
    return w;
  }
  // The names of the recorded calls in order, for tests where the sequence matters and the
  // arguments do not.
  std::vector<std::string> ops() {
    std::vector<std::string> out;
    for (const fake::GdiCall& c : fake::gdiCalls()) out.push_back(c.op);
    return out;
  }
  EndProcessHooks savedHooks;
};

TEST_F(BackgroundWindow, CreatedFullScreen) {
  backgroundSettings.TaskbarText = "Demo Setup";
  // 0x1234 is a marker value: it has to come back as the last argument of createWindowEx below.
  std::uintptr_t w = CreateBackgroundWindow(plat::getModuleHandle(), 0x1234);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(backgroundWindow, w);
  std::vector<fake::GdiCall> calls = fake::gdiCalls();
  // The order is part of the check. The caption is set before the window is shown, and the window
  // is first hidden and then shown maximised, so showWindow appears twice. Other tests therefore
  // look at showWindow call [1] for the final state.
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[0].op, "registerClass");
  EXPECT_EQ(calls[0].args, Args{3});
  EXPECT_EQ(calls[0].text, "ZOR Window Class");
  EXPECT_EQ(calls[1].op, "createWindowEx");
  EXPECT_EQ(calls[1].args, (Args{0, 0x80000000ll, 0, 0, 0, 0, 0x1234}));
  EXPECT_EQ(calls[2].op, "setWindowText");
  EXPECT_EQ(calls[2].text, "Demo Setup");
  EXPECT_EQ(calls[3].op, "showWindow");
  EXPECT_EQ(calls[3].args[1], plat::kSwHide);
  EXPECT_EQ(calls[4].args[1], plat::kSwShowMaximized);
  EXPECT_EQ(calls[5].op, "setForegroundWindow");
  EXPECT_EQ(calls[6].op, "setActiveWindow");
  EXPECT_EQ(calls[7].op, "invalidateRect");
  EXPECT_EQ(calls[7].args[1], 1);
  EXPECT_EQ(fake::windowProc(w), &BackgroundWindowProc);
  // Creation also registers the close function, so that ending the process can take the window
  // down.
  EXPECT_EQ(endProcessHooks.closeBackgroundWindow, &CloseBackgroundWindow);

  // The class is registered once per process.
  fake::clearGdiCalls();
  // The second window finds backgroundClassRegistered still true, which is why createWindowEx is
  // recorded without a registerClass before it.
  CreateBackgroundWindow(plat::getModuleHandle(), 0);
  EXPECT_TRUE(fake::gdiCalls("registerClass").empty());
  EXPECT_EQ(fake::gdiCalls("createWindowEx").size(), 1u);
}

TEST_F(BackgroundWindow, WorkAreaWhenNotFullScreen) {
  backgroundSettings.FullScreen = false;
  fake::setWorkArea(true, plat::Rect{0, 40, 1024, 768});
  CreateBackgroundWindow(plat::getModuleHandle(), 0);
  // The work area is given by its edges but the window by its size: top 40 and bottom 768 become y
  // 40 and height 768 - 40 = 728.
  EXPECT_EQ(fake::gdiCalls("createWindowEx")[0].args, (Args{0, 0x80000000ll, 0, 40, 1024, 728, 0}));
  EXPECT_EQ(fake::gdiCalls("showWindow")[1].args[1], plat::kSwShow);
  EXPECT_FALSE(backgroundSettings.FullScreen);
}

TEST_F(BackgroundWindow, AWorkAreaThatCannotBeReadMakesItFullScreen) {
  backgroundSettings.FullScreen = false;
  fake::setWorkArea(false, plat::Rect{});
  CreateBackgroundWindow(plat::getModuleHandle(), 0);
  EXPECT_EQ(fake::gdiCalls("createWindowEx")[0].args, (Args{0, 0x80000000ll, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fake::gdiCalls("showWindow")[1].args[1], plat::kSwShowMaximized);
  // The fallback is written back into the settings, so code that reads FullScreen later agrees
  // with the window that was really made.
  EXPECT_TRUE(backgroundSettings.FullScreen);
}

TEST_F(BackgroundWindow, FailuresAreFatal) {
  for (const char* operation : {"registerClass", "createWindowEx"}) {
    fake::reset();
    // fake::reset starts the fake machine afresh, so the flag has to be cleared with it. If it
    // stayed true, registration would be skipped and the failure set for registerClass would not
    // be met.
    backgroundClassRegistered = false;
    fake::failOn(operation, "", 8);
    // The fake ends the process by throwing ProcessExit, which lets the test go on and look at the
    // message box shown before the exit.
    EXPECT_THROW(CreateBackgroundWindow(plat::getModuleHandle(), 0), fake::ProcessExit) << operation;
    ASSERT_EQ(fake::messageBoxes().size(), 1u) << operation;
    EXPECT_NE(fake::messageBoxes()[0].text.find(
                  "Failed to create the installer's window.  Please reboot your machine and try again."),
              std::string::npos)
        << operation;
  }
}

TEST_F(BackgroundWindow, CloseMinimisesDestroysAndForgets) {
  std::uintptr_t w = window(800, 600);
  CloseBackgroundWindow();
  EXPECT_EQ(ops(), (std::vector<std::string>{"showWindow", "destroyWindow"}));
  EXPECT_EQ(fake::gdiCalls("showWindow")[0].args, (Args{static_cast<std::int64_t>(w), plat::kSwMinimize}));
  // Forgetting the handle is what makes the second close harmless: with backgroundWindow at 0 it
  // makes no window calls.
  EXPECT_EQ(backgroundWindow, 0u);
  fake::clearGdiCalls();
  CloseBackgroundWindow();
  EXPECT_TRUE(fake::gdiCalls().empty());
}

TEST_F(BackgroundWindow, OneColourIsOneFill) {
  backgroundSettings.MonoColor = true;
  backgroundSettings.TopColor = backgroundSettings.BottomColor = 0x00336699;
  std::uintptr_t w = window(800, 600);
  // The window procedure gets the device context in its third argument, as Windows passes it with
  // WM_ERASEBKGND. The result 1 tells Windows that the background is done and needs no further
  // erasing.
  EXPECT_EQ(BackgroundWindowProc(w, plat::kWmEraseBkgnd, fake::newDC(), 0), 1);
  EXPECT_TRUE(fake::gdiCalls("gradientFill").empty());
  std::vector<fake::GdiCall> fills = fake::gdiCalls("fillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].args, (Args{0, 0, 800, 600, 0x00336699}));
  // The one brush made for the fill is deleted again; a brush left behind at each erase would use
  // up GDI handles.
  EXPECT_EQ(fake::gdiCalls("deleteObject").size(), 1u);
}

TEST_F(BackgroundWindow, GradientFillWhenTheSystemHasIt) {
  backgroundSettings.TopColor = 0x00FF0000;
  backgroundSettings.BottomColor = 0x000000FF;
  std::uintptr_t w = window(800, 600);
  EraseBackground(w, fake::newDC());
  EXPECT_EQ(ops(), (std::vector<std::string>{"gradientFill"}));
  // The arguments are the two corner points with their colours: (0, 0) in the top colour and (800,
  // 600) in the bottom one.
  EXPECT_EQ(fake::gdiCalls("gradientFill")[0].args, (Args{0, 0, 0x00FF0000, 800, 600, 0x000000FF}));
}

TEST_F(BackgroundWindow, BandsWithoutGradientFill) {
  fake::setGradientFillAvailable(false);
  backgroundSettings.TopColor = 0x00FFFFFF;
  backgroundSettings.BottomColor = 0x00102030;
  struct Case {
    // The heights sit on the steps where the band height changes: 447 still gives bands of 1
    // pixel, 448 gives 448 / 2 = 224 bands, and 672 gives 672 / 3 = 224. At 900 the bands stay 3
    // high, so their number grows to 300.
    int height, bands, bandHeight;
  } cases[] = {{447, 447, 1}, {448, 224, 2}, {672, 224, 3}, {900, 300, 3}};
  for (const Case& c : cases) {
    std::uintptr_t w = window(640, c.height);
    EraseBackground(w, fake::newDC());
    std::vector<fake::GdiCall> fills = fake::gdiCalls("fillRect");
    ASSERT_EQ(static_cast<int>(fills.size()), c.bands) << c.height;
    EXPECT_EQ(fills[0].args[1], 0);
    EXPECT_EQ(fills[0].args[3], c.bandHeight) << c.height;  // RECT bottom, one past the band
    // The last band has to end exactly at the client height and carry the exact bottom colour, so
    // rounding in the colour steps may not leave a strip uncovered or a shade off.
    EXPECT_EQ(fills.back().args[3], c.height);
    EXPECT_EQ(fills.back().args[4], 0x00102030) << c.height;
    EXPECT_EQ(fake::gdiCalls("deleteObject").size(), fills.size());  // a brush per band
  }
}

TEST_F(BackgroundWindow, PictureInEachMode) {
  // A 300 x 200 24-bit picture in a 1000 x 700 client area.
  std::string packed(40, '\0');
  // These bytes fill a BITMAPINFOHEADER, low byte first: its size 40 at 0, the width at 4, the
  // height at 8, one plane at 12 and 24 bits per pixel at 14. The width 300 needs two bytes, 0x2C
  // and 0x01.
  packed[0] = 40;
  packed[4] = static_cast<char>(300 & 0xFF);
  packed[5] = static_cast<char>(300 >> 8);
  packed[8] = static_cast<char>(200);
  packed[12] = 1;
  packed[14] = 24;
  // A row takes 300 x 3 = 900 bytes, already a multiple of 4, so the rows need no padding.
  packed.resize(40 + 900 * 200);
  ASSERT_TRUE(backgroundSettings.BackgroundPicture.LoadPacked(packed.data(), static_cast<std::int32_t>(packed.size())));
  struct Case {
    int size, mode;
    // Mode 0 stretches over the whole client area. Mode 2 keeps the proportions: 900 x 600 is
    // three times the picture, and 49 is one less than half of the 100 pixels left over in both
    // directions. A size of 0 draws nothing in either of these modes.
    std::vector<Args> draws;  // x, y, w, h
  } cases[] = {
      {100, 0, {{0, 0, 1000, 700}}},
      {100, 2, {{49, 49, 900, 600}}},
      {0, 0, {}},
      {0, 2, {}},
      {100, 3, {}},  // 16 tiles, checked below
  };
  for (const Case& c : cases) {
    backgroundSettings.BitmapSize = c.size;
    backgroundSettings.StretchMode = c.mode;
    std::uintptr_t w = window(1000, 700);
    EraseBackground(w, fake::newDC());
    std::vector<fake::GdiCall> draws = fake::gdiCalls("stretchDIBits");
    if (c.mode == 3) {
      // Tiles of 300 x 200 need 4 columns to cover a width of 1000 and 4 rows to cover a height of
      // 700, with the last ones reaching over the edge. They are drawn at the picture's own size,
      // not scaled.
      ASSERT_EQ(draws.size(), 16u);
      EXPECT_EQ(draws[0].args, (Args{0, 0, 300, 200, 0, 0, 300, 200, 0xCC0020}));
      continue;
    }
    ASSERT_EQ(draws.size(), c.draws.size()) << c.size << " " << c.mode;
    for (std::size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(Args(draws[i].args.begin(), draws[i].args.begin() + 4), c.draws[i]);
      // 0xCC0020 is SRCCOPY, a plain copy of the source pixels.
      EXPECT_EQ(draws[i].args[8], 0xCC0020);
    }
  }
}

// The textOut calls as (x, y, colour, font height, text).
struct Out {
  std::int64_t x, y, color, height;
  std::string text;
  bool operator==(const Out& o) const {
    return x == o.x && y == o.y && color == o.color && height == o.height && text == o.text;
  }
};
// GoogleTest uses this operator to print an Out when a comparison fails. The colour is shown in
// hex, and std::dec puts the stream back before the height is written.
std::ostream& operator<<(std::ostream& os, const Out& o) {
  return os << "(" << o.x << "," << o.y << ",#" << std::hex << o.color << std::dec << "," << o.height << ","
            << o.text << ")";
}
std::vector<Out> textOuts() {
  std::vector<Out> out;
  for (const fake::GdiCall& c : fake::gdiCalls("textOut")) out.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.text});
  return out;
}
// One font is created for each size tried, so this list shows the whole path of the search for a
// fitting size, from the first size to the one used.
std::vector<std::int64_t> fontHeights() {
  std::vector<std::int64_t> out;
  for (const fake::GdiCall& c : fake::gdiCalls("createFont")) out.push_back(c.args[0]);
  return out;
}

TEST_F(BackgroundWindow, TitleWithShadowTopLeft) {
  // TitleFont is left at its default here, so that face has to be installed on the fake; otherwise
  // the title would be drawn in Arial.
  fake::setInstalledFonts({"Times New Roman Bold Italic"});
  backgroundSettings.DisplayTitle = "Demo";
  backgroundSettings.TitlePosition = 1;
  backgroundSettings.TitleShadow = 3;
  backgroundSettings.TitleColor = 0x00ABCDEF;
  std::uintptr_t w = window(800, 600);
  PaintBackgroundTexts(w, fake::newDC());
  std::vector<fake::GdiCall> fonts = fake::gdiCalls("createFont");
  ASSERT_EQ(fonts.size(), 1u);
  // The height is cut down to whole pixels: 26 x 96 / 72 = 34.67 gives 34.
  EXPECT_EQ(fonts[0].args, (Args{34, 400, 0, 0, 4, 0, 2, 0}));  // 26 pt at 96 dpi, plain ANSI TrueType
  EXPECT_EQ(fonts[0].text, "Times New Roman Bold Italic");
  // The black copy 3 pixels right of and below the title.
  EXPECT_EQ(textOuts(), (std::vector<Out>{{5, 4, 0, 34, "Demo"}, {2, 1, 0x00ABCDEF, 34, "Demo"}}));
  EXPECT_EQ(fake::gdiCalls("setBkMode")[0].args, Args{plat::kTransparent});
  // The font is deselected and deleted.
  EXPECT_EQ(fake::gdiCalls("deleteObject").back().args[0], static_cast<std::int64_t>(fake::gdiCalls("selectObject")[0].args[0]));
}

TEST_F(BackgroundWindow, NoShadowForEitherTextWhenTheOffsetIsZero) {
  backgroundSettings.DisplayTitle = "T";
  backgroundSettings.TitlePosition = 1;
  // This one value decides for both texts: at 0 neither gets a black copy, which leaves two
  // textOut calls, the title's first and the subtitle's second.
  backgroundSettings.TitleShadow = 0;
  backgroundSettings.SubtitleText = "S";
  backgroundSettings.SubtitlePosition = 4;
  std::uintptr_t w = window(800, 600);
  PaintBackgroundTexts(w, fake::newDC());
  std::vector<Out> outs = textOuts();
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[0].color, 0x00FFFEF7);
  EXPECT_EQ(outs[1].color, 0x00FEFCEC);
}

TEST_F(BackgroundWindow, SubtitleShadowLiesUnderItWhenTheTitleHasOne) {
  backgroundSettings.SubtitleText = "Sub";
  backgroundSettings.SubtitlePosition = 1;
  // The title has no text here, yet its shadow value still gives the subtitle a black copy. The
  // coloured copy has to come second, as both lie at the same place.
  backgroundSettings.TitleShadow = 2;
  std::uintptr_t w = window(800, 600);
  PaintBackgroundTexts(w, fake::newDC());
  // 16 pt is 21 pixels; the subtitle's offset is 0.
  EXPECT_EQ(textOuts(), (std::vector<Out>{{2, 1, 0, 21, "Sub"}, {2, 1, 0x00FEFCEC, 21, "Sub"}}));
}

TEST_F(BackgroundWindow, HiddenPositionsAndEmptyTexts) {
  backgroundSettings.DisplayTitle = "Shown nowhere";
  backgroundSettings.TitlePosition = 0;
  backgroundSettings.SubtitlePosition = 3;  // with no text
  std::uintptr_t w = window(800, 600);
  PaintBackgroundTexts(w, fake::newDC());
  // Either reason is enough to skip a text, a position of 0 or nothing to write, and it is skipped
  // before a font is created for it.
  EXPECT_TRUE(fake::gdiCalls("textOut").empty());
  EXPECT_TRUE(fake::gdiCalls("createFont").empty());
}

TEST_F(BackgroundWindow, FallbackTitleWhenNoneIsSet) {
  backgroundSettings.TitlePosition = 1;
  backgroundSettings.TitleShadow = 0;
  std::uintptr_t w = window(800, 600);
  SetBackgroundFallbackTitle("Willkommen");
  // Setting the fallback title asks for one repaint, since the window may already be on the screen
  // without a title.
  EXPECT_EQ(fake::gdiCalls("invalidateRect").size(), 1u);
  PaintBackgroundTexts(w, fake::newDC());
  ASSERT_EQ(textOuts().size(), 1u);
  EXPECT_EQ(textOuts()[0].text, "Willkommen");
  // The fallback title is still set at this point, so this shows that a title from the settings
  // takes precedence over it.
  backgroundSettings.DisplayTitle = "Own title";
  fake::clearGdiCalls();
  PaintBackgroundTexts(w, fake::newDC());
  EXPECT_EQ(textOuts()[0].text, "Own title");
}

TEST_F(BackgroundWindow, ATitleThatDoesNotFitShrinksAPointAtATime) {
  // Characters are half the font height wide on the fake: 10 characters at
  // 26 pt (34 px) are 170 wide. The block must be narrower than
  // 150 - offset(1) - 2.
  backgroundSettings.DisplayTitle = "ABCDEFGHIJ";
  backgroundSettings.TitlePosition = 1;
  std::uintptr_t w = window(150, 600);
  PaintBackgroundTexts(w, fake::newDC());
  // These are 26, 25, 24, 23 and 22 points in pixels. The limit is 150 - 1 - 2 = 147: at 30 pixels
  // the ten characters are 10 x 15 = 150 wide and still too wide, and at 29 they are 10 x 14 = 140
  // and fit.
  EXPECT_EQ(fontHeights(), (std::vector<std::int64_t>{34, 33, 32, 30, 29}));
  EXPECT_EQ(textOuts().back().height, 29);
  // Every font but the one used is deleted on the way down, that one at the end.
  EXPECT_EQ(fake::gdiCalls("deleteObject").size(), 5u);
}

TEST_F(BackgroundWindow, ShrinkingStopsAtSixPoints) {
  backgroundSettings.DisplayTitle = "Far too long for the window";
  backgroundSettings.TitlePosition = 1;
  // Even at 6 points, which is 8 pixels, the 27 characters are 27 x 4 = 108 wide, so the limit
  // ends this search and not a fit.
  std::uintptr_t w = window(20, 600);
  PaintBackgroundTexts(w, fake::newDC());
  std::vector<std::int64_t> heights = fontHeights();
  ASSERT_EQ(heights.size(), 21u);  // 26 down to 6 points
  EXPECT_EQ(heights.back(), 8);
  EXPECT_EQ(textOuts().back().height, 8);  // drawn although it still does not fit
}

// Sizes from a setup this builder would refuse: the search must still end,
// from a size no larger than the limit.
TEST_F(BackgroundWindow, AbsurdSizeFactorsAreClampedBeforeTheSearch) {
  const double inf = std::numeric_limits<double>::infinity();
  // Neither text fits a 20-pixel window, so each search runs from its first
  // size down to 6 points: the title from 26 points times the factor, the
  // subtitle from 16 times it. At the limit, 20, the title starts at 520
  // points (693 px at 96 dpi).
  struct Case {
    const char* what;
    double factor;
    std::int64_t firstHeight;
    // From n points down to 6 the search creates n - 5 fonts. The factor 1.5 gives 39 points for
    // the title and 24 for the subtitle, so 34 and 19 fonts. A factor of zero or below starts
    // under 6 points, and each text then makes a single font.
    std::size_t titleFonts, subtitleFonts;
  } cases[] = {
      {"inf", inf, 693, 520 - 5, 320 - 5},
      {"1e9", 1e9, 693, 520 - 5, 320 - 5},
      {"NaN: the default factor", std::numeric_limits<double>::quiet_NaN(), 34, 26 - 5, 16 - 5},
      {"-inf", -inf, 0, 1, 1},
      {"negative", -3.0, 0, 1, 1},
      {"0", 0.0, 0, 1, 1},
      {"normal", 1.5, 52, 39 - 5, 24 - 5},
  };
  for (const Case& c : cases) {
    backgroundSettings.DisplayTitle = "Far too long for the window";
    backgroundSettings.TitlePosition = 1;
    backgroundSettings.TitleSize = c.factor;
    backgroundSettings.SubtitleText = "Subtitle";
    backgroundSettings.SubtitlePosition = 4;
    backgroundSettings.SubtitleSize = c.factor;
    std::uintptr_t w = window(20, 600);
    PaintBackgroundTexts(w, fake::newDC());
    const std::vector<std::int64_t> heights = fontHeights();
    // The number of fonts bounds the work done in one paint: at the limit it is 515 + 315 = 830,
    // where an unclamped 1e9 would start at 26 thousand million points.
    ASSERT_EQ(heights.size(), c.titleFonts + c.subtitleFonts) << c.what;
    // The title is handled before the subtitle, so the first height belongs to the title.
    EXPECT_EQ(heights[0], c.firstHeight) << c.what;
  }
}

TEST_F(BackgroundWindow, BottomTitleEndsOffsetPlusOneAboveTheEdge) {
  backgroundSettings.DisplayTitle = "AB\r\nCD";
  backgroundSettings.TitlePosition = 4;
  // Both shadow lines are drawn before the first coloured line. Drawing line by line instead could
  // put the shadow of the second line over the text of the first.
  backgroundSettings.TitleShadow = 1;
  std::uintptr_t w = window(800, 700);
  PaintBackgroundTexts(w, fake::newDC());
  // Two lines of 34: the block starts at 700 - 68 - 1 - 1.
  EXPECT_EQ(textOuts(), (std::vector<Out>{{3, 631, 0, 34, "AB"},
                                          {3, 665, 0, 34, "CD"},
                                          {2, 630, 0x00FFFEF7, 34, "AB"},
                                          {2, 664, 0x00FFFEF7, 34, "CD"}}));
}

TEST_F(BackgroundWindow, CentredAndRightAlignedTitles) {
  backgroundSettings.DisplayTitle = "ABCD";  // 4 x 17 = 68 wide
  backgroundSettings.TitleShadow = 0;
  struct Case {
    int position;
    // The text is aligned in a box that starts at x = 2 and is 800 - 4 = 796 wide. Centred it
    // begins at 2 + (796 - 68) / 2 = 366, and right-aligned at 2 + 728 = 730. At the bottom, y is
    // 600 - 34 - 1 = 565.
    std::int64_t x, y;
  } cases[] = {
      {2, 2 + ((800 - 4 - 68) >> 1), 1},
      {3, 2 + 800 - 4 - 68, 1},
      {5, 2 + ((800 - 4 - 68) >> 1), 600 - 34 - 1},
      {6, 2 + 800 - 4 - 68, 600 - 34 - 1},
  };
  for (const Case& c : cases) {
    backgroundSettings.TitlePosition = static_cast<std::uint8_t>(c.position);
    std::uintptr_t w = window(800, 600);
    PaintBackgroundTexts(w, fake::newDC());
    ASSERT_EQ(textOuts().size(), 1u);
    EXPECT_EQ(textOuts()[0].x, c.x) << c.position;
    EXPECT_EQ(textOuts()[0].y, c.y) << c.position;
  }
}

TEST_F(BackgroundWindow, FaceChoice) {
  fake::setInstalledFonts({"Second Face", "Arial"});
  // A font setting is a comma-separated list in order of preference. Spaces and tabs around a name
  // do not count, the first installed face wins, and Arial is the answer when none is installed or
  // the list is empty.
  EXPECT_EQ(PickInstalledFont("Missing Face, \t Second Face ,Arial"), "Second Face");
  EXPECT_EQ(PickInstalledFont("Missing Face,Other Missing"), "Arial");
  EXPECT_EQ(PickInstalledFont(""), "Arial");
  EXPECT_FALSE(IsFontInstalled("   "));

  // Answers are remembered: a face asked again is not enumerated again,
  // in any letter case.
  fake::clearGdiCalls();
  EXPECT_TRUE(IsFontInstalled("second face"));
  EXPECT_TRUE(fake::gdiCalls("enumFontFamilies").empty());
  fake::setInstalledFonts({"Remembered Answer Face"});
  EXPECT_FALSE(IsFontInstalled("Missing Face"));
  // The answer alone would prove nothing, as this face is missing from the new list too. That no
  // enumeration was recorded shows that it came from memory.
  EXPECT_TRUE(fake::gdiCalls("enumFontFamilies").empty());
  // This face has not been asked for earlier in the test, so it costs one enumeration. The name is
  // passed on in lower case, the same form for whatever spelling the caller used.
  EXPECT_TRUE(IsFontInstalled("REMEMBERED answer face"));
  ASSERT_EQ(fake::gdiCalls("enumFontFamilies").size(), 1u);
  EXPECT_EQ(fake::gdiCalls("enumFontFamilies")[0].args, Args{plat::kDefaultCharset});
  EXPECT_EQ(fake::gdiCalls("enumFontFamilies")[0].text, "remembered answer face");
}

TEST_F(BackgroundWindow, MissingFacesDrawInArial) {
  fake::setInstalledFonts({"Arial"});
  backgroundSettings.DisplayTitle = "X";
  backgroundSettings.TitlePosition = 1;
  backgroundSettings.TitleFont = "Not There Bold, Nor This";
  std::uintptr_t w = window(800, 600);
  PaintBackgroundTexts(w, fake::newDC());
  EXPECT_EQ(fake::gdiCalls("createFont")[0].text, "Arial");
}

TEST_F(BackgroundWindow, MeasuringLines) {
  plat::Handle dc = fake::newDC();
  // The system font of the fake is 16 high, 8 wide per character.
  TextExtent e = MeasureTextLines(dc, "ab\r\nabcd\n", 10);
  // The width is that of the longest line, 4 x 8 = 32, and the height that of two lines, 2 x 16 =
  // 32. The line break at the end adds no third line.
  EXPECT_EQ(e.width, 32);
  EXPECT_EQ(e.height, 32);
  EXPECT_EQ(fake::gdiCalls("setTextJustification").size(), 2u);
  // Without a device context or without text the result is a zero size, also when the given length
  // is not zero.
  TextExtent none = MeasureTextLines(0, "abc", 3);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  none = MeasureTextLines(dc, nullptr, 3);
  EXPECT_EQ(none.height, 0);
}

TEST_F(BackgroundWindow, DrawingLinesSkipsEmptyOnesButAdvances) {
  plat::Handle dc = fake::newDC();
  // The line step is the 25 passed in, not the font height: the empty second line would stand at
  // 125, so "bb" comes at 150. Each line is aligned on its own against the right edge, 10 + 200 =
  // 210.
  DrawTextLines(dc, 10, 100, 200, 25, "a\r\n\r\nbb", 8, kAlignRight);
  EXPECT_EQ(textOuts(), (std::vector<Out>{{10 + 200 - 8, 100, 0, 16, "a"}, {10 + 200 - 16, 150, 0, 16, "bb"}}));
}

TEST_F(BackgroundWindow, InstallerWindowTakesTheSettingsAsTheyAreRead) {
  static Settings s;  // the window keeps reading from it
  s = Settings();
  // This flag alone decides between a maximised window and one in the work area; the end of the
  // test clears it and gets the other.
  s.ProductFlags.setWord2(kWord2WholeScreen, true);
  s.TaskbarText = "Taskbar";
  s.DisplayTitle = "Title";
  s.TitleSize = 1.5;
  CreateInstallerBackground(s);
  EXPECT_EQ(fake::gdiCalls("setWindowText")[0].text, "Taskbar");
  EXPECT_EQ(fake::gdiCalls("showWindow")[1].args[1], plat::kSwShowMaximized);
  EXPECT_EQ(backgroundSettings.TitleSize, 1.5);

  // Fields read after the window exists.
  s.TopColor = 0x00112233;
  s.BottomColor = 0x00112233;
  s.MonoColor = true;  // as the reader derives it
  s.BitmapSize = 100;
  s.StretchMode = 0;
  // One pixel of 24 bits takes 3 bytes and is padded to 4, so the two rows need 4 * 2 bytes.
  std::string packed(40 + 4 * 2, '\0');
  packed[0] = 40;
  packed[4] = 1;
  packed[8] = 2;
  packed[12] = 1;
  packed[14] = 24;
  s.BackgroundPicture = packed;
  fake::setClientSize(backgroundWindow, 640, 480);
  fake::clearGdiCalls();
  EraseBackground(backgroundWindow, fake::newDC());
  // These values were put into s after the window was created. They show up in the drawing because
  // the erase goes back to s, and the picture is taken from there as well.
  EXPECT_EQ(fake::gdiCalls("fillRect")[0].args, (Args{0, 0, 640, 480, 0x00112233}));
  EXPECT_EQ(fake::gdiCalls("stretchDIBits").size(), 1u);
  EXPECT_TRUE(BackgroundPictureLoaded());
  EXPECT_TRUE(SaveBackgroundPicture("C:\\Temp\\Installer Background.BMP"));

  // Not full screen without the flag.
  fake::reset();
  backgroundClassRegistered = false;
  s.ProductFlags.setWord2(kWord2WholeScreen, false);
  CreateInstallerBackground(s);
  EXPECT_EQ(fake::gdiCalls("showWindow")[1].args[1], plat::kSwShow);
}

TEST_F(BackgroundWindow, PaintGoesThroughBeginAndEndPaint) {
  backgroundSettings.DisplayTitle = "Painted";
  backgroundSettings.TitlePosition = 1;
  std::uintptr_t w = window(800, 600);
  EXPECT_EQ(BackgroundWindowProc(w, plat::kWmPaint, 0, 0), 0);
  // The black copy and the title itself, since TitleShadow keeps its default.
  EXPECT_EQ(textOuts().size(), 2u);
  fake::clearGdiCalls();
  EXPECT_EQ(BackgroundWindowProc(w, 0x0200 /* WM_MOUSEMOVE */, 0, 0), 0);
  EXPECT_TRUE(fake::gdiCalls().empty());
}

TEST_F(BackgroundWindow, PagePictureOnControl1021) {
  std::string rows(static_cast<std::size_t>(DibStride(212, 24) * 424), '\x40');
  fake::addBitmapResource(2, 212, 424, rows);
  plat::WindowHandle dialog = fake::addWindow(fake::FakeWindow{0, 0, "#32770", "Page", 1000, 0, true});
  plat::WindowHandle picture = fake::addWindow(fake::FakeWindow{0, dialog, "Static", "", 1000, 1021, true});
  // The picture is a global that is loaded on first use, so one left by an earlier test would hide
  // whether this attach loads it.
  pagePicture.Reset();
  AttachPagePicture(dialog);
  EXPECT_EQ(pagePicture.width, 212);
  // Attaching replaces the control's window procedure, which is how the picture gets to paint
  // itself in place of the control.
  EXPECT_EQ(fake::windowProc(picture), &PagePictureProc);

  fake::setClientSize(picture, 141, 282);
  fake::clearGdiCalls();
  EXPECT_EQ(PagePictureProc(picture, plat::kWmPaint, 0, 0), 0);
  // Windows asks for the brush origin to be set again after HALFTONE mode is chosen, otherwise the
  // brush may be misaligned. This fixes the order of the first two calls.
  EXPECT_EQ(ops(), (std::vector<std::string>{"setStretchBltMode", "setBrushOrgEx", "stretchDIBits"}));
  EXPECT_EQ(fake::gdiCalls("setStretchBltMode")[0].args, Args{plat::kHalftone});
  // The whole 212 x 424 picture is scaled to the client area of the control, whatever size the
  // dialog gave it.
  EXPECT_EQ(fake::gdiCalls("stretchDIBits")[0].args, (Args{0, 0, 141, 282, 0, 0, 212, 424, 0xCC0020}));

  // Other messages are the default procedure's; a page without the control
  // keeps its controls as they are, and the picture is loaded only once.
  fake::clearGdiCalls();
  EXPECT_EQ(PagePictureProc(picture, 0x0201, 0, 0), 0);
  EXPECT_TRUE(fake::gdiCalls().empty());
  plat::WindowHandle bare = fake::addWindow(fake::FakeWindow{0, 0, "#32770", "Password", 1000, 0, true});
  AttachPagePicture(bare);
  EXPECT_TRUE(fake::gdiCalls("setWindowProc").empty());
  EXPECT_EQ(pagePicture.width, 212);
}

}  // namespace

namespace {

TEST_F(BackgroundWindow, UninstallerWindowTakesOnlyTheRecordsValues) {
  // A one-colour record: BottomColor is absent and reads as 0.
  Settings record;
  record.TopColor = 0x00445566;
  record.BottomColor = 0;
  // This flag has to keep the erase to one fill. Going by the two colours alone, the missing
  // BottomColor would give a gradient down to black.
  record.MonoColor = true;
  record.DisplayTitle = "Removing";
  record.TitlePosition = 2;
  record.TitleShadow = 0;
  record.TaskbarText = "Uninstall";
  record.StretchMode = 0;
  record.BitmapSize = 100;
  // A saved picture of 2 x 1 pixels.
  std::string bmp = "BM" + std::string(12, '\0') + std::string(40, '\0') + std::string(8, '\x7F');
  // A BMP file puts 14 bytes before the info header, so the header fields lie 14 further on than
  // in a packed picture: width at 18, height at 22. The total of 62 bytes fits into one byte of
  // the size field, and the row of 2 x 3 bytes is padded to 8.
  bmp[2] = static_cast<char>(bmp.size());
  bmp[14] = 40;
  bmp[18] = 2;
  bmp[22] = 1;
  bmp[26] = 1;
  bmp[28] = 24;
  ASSERT_EQ(WriteWholeFile("C:\\Temp\\Installer Background.BMP", bmp), kFileOk);
  CreateUninstallerBackground(record, "C:\\Temp\\Installer Background.BMP");
  EXPECT_EQ(fake::gdiCalls("setWindowText")[0].text, "Uninstall");
  EXPECT_EQ(fake::gdiCalls("showWindow")[1].args[1], plat::kSwShow);
  EXPECT_EQ(backgroundSettings.TitleSize, 1.0);  // not in the record: the default
  EXPECT_EQ(backgroundSettings.BackgroundPicture.width, 2);

  fake::setClientSize(backgroundWindow, 300, 200);
  fake::clearGdiCalls();
  EraseBackground(backgroundWindow, fake::newDC());
  EXPECT_TRUE(fake::gdiCalls("gradientFill").empty());
  EXPECT_EQ(fake::gdiCalls("fillRect")[0].args, (Args{0, 0, 300, 200, 0x00445566}));
  EXPECT_EQ(fake::gdiCalls("stretchDIBits").size(), 1u);
  PaintBackgroundTexts(backgroundWindow, fake::newDC());
  EXPECT_EQ(fake::gdiCalls("createFont")[0].args[0], 34);  // 26 points at the default factor

  // Without the picture the placement values stay at their defaults.
  backgroundSettings = BackgroundSettings();
  CreateUninstallerBackground(record, "");
  EXPECT_EQ(backgroundSettings.BackgroundPicture.width, 0);
  // The record still says mode 0 and size 100. That 2 and 0 remain shows that these two fields are
  // taken over together with a picture or not at all.
  EXPECT_EQ(backgroundSettings.StretchMode, 2);
  EXPECT_EQ(backgroundSettings.BitmapSize, 0);
}

}  // namespace
