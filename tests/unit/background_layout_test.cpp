// Layout arithmetic of the background window: centring, fit, picture modes,
// gradient bands, the even stepper, text lines and placement.
#include "ui/background_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "archive/settings.h"
#include "platform/fake/fake.h"

namespace {

// All four edges belong to the rectangle, so R(0, 0, 999, 699) is 1000 by 700, and a right edge
// one below the left means no width.
InclusiveRect R(int l, int t, int r, int b) { return InclusiveRect{l, t, r, b}; }

// Rectangles are compared as text, so a failed check prints all four edges.
std::string show(const InclusiveRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The near edge is (left + right - size) / 2, and the far edge follows from the size. For 900 in 0
// to 999 that is 99 / 2 = 49, ending at 948, which leaves 49 pixels before and 51 after. A size of
// 200 in 0 to 99 gives -101 / 2 = -50.
TEST(BackgroundLayout, CentreATruncatesHalvesTowardsZero) {
  struct Case {
    InclusiveRect area;
    int sw, sh;
    InclusiveRect expected;
  } cases[] = {
      {R(0, 0, 999, 699), 900, 600, R(49, 49, 948, 648)},
      {R(0, 0, 9, 9), 10, 10, R(0, 0, 9, 9)},
      {R(0, 0, 9, 9), 3, 4, R(3, 2, 5, 5)},
      // (-3 + 0 - 2) / 2 is -2 with truncation (a floor would give -3).
      {R(-3, -3, 0, 0), 2, 2, R(-2, -2, -1, -1)},
      // A size larger than the area sticks out on both sides.
      {R(0, 0, 99, 99), 200, 100, R(-50, 0, 149, 99)},
  };
  for (const Case& c : cases) EXPECT_EQ(show(CentreA(c.area, c.sw, c.sh)), show(c.expected)) << show(c.area);
}

// The near edge is (left + right - size + 1) >> 1, which shares an even spare equally and puts an
// odd pixel on the far side: 500 in 1002 leaves 251 on both sides, 4 in 9 leaves 2 before and 3
// after. The dependent side is an integer division, such as 200 x 1000 / 1200 = 166.
TEST(BackgroundLayout, FitKeepsProportionsAndPlacesTheSparePixelFar) {
  struct Case {
    InclusiveRect area;
    int w, h;
    InclusiveRect expected;
  } cases[] = {
      {R(0, 0, 999, 499), 100, 100, R(250, 0, 749, 499)},   // wide area: width follows
      {R(0, 0, 499, 999), 100, 100, R(0, 250, 499, 749)},   // tall area: height follows
      {R(0, 0, 1001, 499), 100, 100, R(251, 0, 750, 499)},  // centring A would start at 250
      {R(0, 0, 399, 199), 200, 100, R(0, 0, 399, 199)},     // same proportion: width branch, unchanged
      {R(0, 0, 999, 699), 1200, 200, R(0, 267, 999, 432)},  // h * W / w = 166
      // (-8 + 0 - 4 + 1) >> 1 is -6: an arithmetic shift, not a truncation.
      {R(-8, 0, 0, 3), 1, 1, R(-6, 0, -3, 3)},
      {R(5, 5, 4, 10), 10, 10, R(5, 5, 4, 10)},   // invalid area: unchanged
      {R(0, 0, 99, 99), 0, 10, R(0, 0, 99, 99)},  // empty picture: unchanged
      {R(0, 0, 99, 99), 10, 0, R(0, 0, 99, 99)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(FitPicture(c.area, c.w, c.h)), show(c.expected)) << show(c.area) << " " << c.w << "x" << c.h;
}

TEST(BackgroundLayout, PictureModes) {
  const InclusiveRect client = R(0, 0, 999, 699);
  // The size is a percentage that shrinks the client area around its centre before modes 0 to 2
  // place the picture. At 50 the area is 500 x 350 from (249, 174), so a 300 x 200 picture fits
  // once, at 697 / 2 = 348 and 497 / 2 = 248. Mode 2 takes the largest multiple that fits both
  // ways: 1000 / 300 and 700 / 200 both give 3, hence 900 x 600.
  struct Case {
    const char* what;
    int w, h, size, mode;
    std::vector<InclusiveRect> expected;
  } cases[] = {
      {"stretch over the whole area", 300, 200, 100, 0, {R(0, 0, 999, 699)}},
      {"stretch at half size", 300, 200, 50, 0, {R(249, 174, 748, 523)}},
      {"unknown modes stretch", 300, 200, 100, 7, {R(0, 0, 999, 699)}},
      {"fit", 100, 100, 100, 1, {R(150, 0, 849, 699)}},
      {"whole multiple", 300, 200, 100, 2, {R(49, 49, 948, 648)}},
      {"whole multiple of one is the natural size", 600, 400, 100, 2, {R(199, 149, 798, 548)}},
      {"a picture larger than the area is fitted", 1200, 200, 100, 2, {R(0, 267, 999, 432)}},
      {"whole multiple inside the shrunk area", 300, 200, 50, 2, {R(348, 248, 647, 447)}},
      {"size 0 hides the picture", 300, 200, 0, 0, {}},
      {"size 0 hides tiles too", 300, 200, 0, 3, {}},
      {"negative size hides it", 300, 200, -5, 1, {}},
      {"empty picture", 0, 200, 100, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<InclusiveRect> got = PicturePlacement(client, c.w, c.h, c.size, c.mode);
    // The counts must agree before the loop indexes expected. A hidden picture gives an empty
    // list, not an empty rectangle.
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(show(got[i]), show(c.expected[i])) << c.what;
  }
}

TEST(BackgroundLayout, ShrinkingRoundsHalvesAwayFromZero) {
  // 5 x 50% = 2.5 -> 3; 7 x 50% = 3.5 -> 4.
  std::vector<InclusiveRect> got = PicturePlacement(R(0, 0, 4, 6), 1, 1, 50, 0);
  // Mode 0 fills the shrunk area, so the rectangle shows the rounded size directly.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(RectWidth(got[0]), 3);
  EXPECT_EQ(RectHeight(got[0]), 4);
}

TEST(BackgroundLayout, TilesStartAtTheOriginColumnByColumn) {
  // The size of 40 does not shrink the tiled area: 400 x 280 would need only 2 x 2 tiles. The
  // index is column x 4 + row, and tiles at the far edges keep their full size, running past the
  // area to 1199 and 799.
  std::vector<InclusiveRect> tiles = PicturePlacement(R(0, 0, 999, 699), 300, 200, 40, 3);
  ASSERT_EQ(tiles.size(), 16u);  // 4 columns (the last cut off) x 4 rows
  EXPECT_EQ(show(tiles[0]), show(R(0, 0, 299, 199)));
  EXPECT_EQ(show(tiles[1]), show(R(0, 200, 299, 399)));  // down the first column first
  EXPECT_EQ(show(tiles[4]), show(R(300, 0, 599, 199)));
  EXPECT_EQ(show(tiles[15]), show(R(900, 600, 1199, 799)));
  // An exact multiple needs no extra column.
  EXPECT_EQ(PicturePlacement(R(0, 0, 599, 399), 300, 200, 100, 3).size(), 4u);
}

// After k steps the sum is total x k / n, truncated towards zero. For 5 over 3 the sums are 1, 3
// and 5, so the steps are 1, 2 and 2, and the last step makes the sum exact.
TEST(BackgroundLayout, EvenStepperSpreadsWithoutError) {
  struct Case {
    int total, n;
    std::vector<int> steps;
  } cases[] = {
      {5, 3, {1, 2, 2}},
      {-5, 3, {-1, -2, -2}},
      {5, -3, {-1, -2, -2}},  // a negative count negates both
      {6, 3, {2, 2, 2}},
      {0, 4, {0, 0, 0, 0}},
      {1, 4, {0, 0, 0, 1}},
      {-255, 2, {-127, -128}},
  };
  for (const Case& c : cases) {
    EvenStepper s(c.total, c.n);
    std::vector<int> got;
    for (std::size_t i = 0; i < c.steps.size(); ++i) got.push_back(s.next());
    EXPECT_EQ(got, c.steps) << c.total << " over " << c.n;
  }
  // Several counts exceed the total, so many steps must be zero and the sum still has to come out
  // exact.
  for (int total : {255, -255, 1, -1, 200, 0})
    for (int n : {1, 3, 224, 447, 1000}) {
      EvenStepper s(total, n);
      int sum = 0;
      for (int i = 0; i < n; ++i) sum += s.next();
      EXPECT_EQ(sum, total) << total << " over " << n;
    }
}

TEST(BackgroundLayout, EvenStepperOverNoStepsIsAnInternalFault) {
  // The fault is raised by the constructor, before any call of next(), and arrives here as an
  // exception of the fake platform.
  EXPECT_THROW(EvenStepper(10, 0), fake::ProcessExit);
}

// The expected values follow height / 224 held between 1 and 3: 447 gives 1, 448 gives 2 and 672
// gives 3, while 223 is raised to 1 and 2000 is lowered from 8 to 3.
TEST(BackgroundLayout, BandHeightFollowsTheClientHeight) {
  struct Case {
    int height, band;
  } cases[] = {{1, 1}, {223, 1}, {447, 1}, {448, 2}, {671, 2}, {672, 3}, {2000, 3}};
  for (const Case& c : cases) EXPECT_EQ(GradientBandHeight(c.height), c.band) << c.height;
}

TEST(BackgroundLayout, BandsCoverTheRectangleAndEndOnTheBottomColour) {
  // Red is the low byte and blue the third one, so this gradient runs from pure red to pure blue.
  const std::uint32_t top = 0x000000FF, bottom = 0x00FF0000;
  for (int height : {1, 2, 447, 448, 672, 673, 1080}) {
    std::vector<GradientBand> bands = GradientBands(R(3, 10, 50, 10 + height - 1), top, bottom);
    const int band = GradientBandHeight(height);
    // The count is rounded up: 673 rows in bands of 3 give 225 bands, the last only one row high.
    // Stopping on a mismatch also keeps back() below from being called on an empty list.
    ASSERT_EQ(static_cast<int>(bands.size()), (height + band - 1) / band) << height;
    // The row where the next band has to start. Comparing each top with it rules out both gaps and
    // overlaps, and after the loop it must be one past the bottom edge.
    int y = 10;
    for (const GradientBand& b : bands) {
      EXPECT_EQ(b.rect.left, 3);
      EXPECT_EQ(b.rect.right, 50);
      EXPECT_EQ(b.rect.top, y);
      EXPECT_LE(RectHeight(b.rect), band);
      y = b.rect.bottom + 1;
    }
    EXPECT_EQ(y, 10 + height) << height;
    EXPECT_EQ(bands.back().color, bottom) << height;
  }
  // The first band already carries one step: 255 over 10 bands is 25 or 26 a band.
  std::vector<GradientBand> bands = GradientBands(R(0, 0, 0, 9), top, bottom);
  ASSERT_EQ(bands.size(), 10u);
  // The step of 255 / 10 truncates to 25, so red is 255 - 25 = 0xE6 and blue is 25 = 0x19. Since a
  // band takes its colour after its step, the last one lands on the bottom colour.
  EXPECT_EQ(bands.front().color, 0x001900E6u);
}

TEST(BackgroundLayout, BandChannelsMoveOneWay) {
  // The 900 rows make 300 bands of 3. Red falls by only 80 over them, so many neighbours share a
  // value and the comparisons have to allow equality.
  std::vector<GradientBand> bands = GradientBands(R(0, 0, 9, 899), 0x00204060, 0x00FF8010);
  for (std::size_t i = 1; i < bands.size(); ++i) {
    EXPECT_GE(bands[i - 1].color & 0xFF, bands[i].color & 0xFF);                  // red 0x60 down to 0x10
    EXPECT_LE((bands[i - 1].color >> 16) & 0xFF, (bands[i].color >> 16) & 0xFF);  // blue 0x20 up to 0xFF
  }
}

TEST(BackgroundLayout, AnEmptyClientHasNoBands) {
  // With inclusive edges, -1 for right and bottom means zero width and zero height.
  EXPECT_TRUE(GradientBands(R(0, 0, -1, -1), 0x00FFFFFF, 0).empty());
}

// CR LF and LF CR each count as one break, while the same character twice is two breaks with an
// empty line between. A break at the very end starts no further line. Starts are offsets into the
// whole text, so the b after "a\r\n" is at 3.
TEST(BackgroundLayout, TextLinesBreakAtCrAndLf) {
  struct Case {
    const char* text;
    int length;  // -1: the whole text
    std::vector<std::pair<int, int>> lines;  // start, count
  } cases[] = {
      {"abc", -1, {{0, 3}}},
      {"a\r\nb", -1, {{0, 1}, {3, 1}}},
      {"a\n\rb", -1, {{0, 1}, {3, 1}}},
      {"a\r\rb", -1, {{0, 1}, {2, 0}, {3, 1}}},
      {"a\n\nb", -1, {{0, 1}, {2, 0}, {3, 1}}},
      {"a\r\n", -1, {{0, 1}}},
      {"\r\n\r\n", -1, {{0, 0}, {2, 0}}},
      {"", -1, {}},
      {"abc\r\ndef", 4, {{0, 3}}},  // the length cuts the pair
      {"abc\r\ndef", 2, {{0, 2}}},
  };
  for (const Case& c : cases) {
    const int length = c.length < 0 ? static_cast<int>(std::strlen(c.text)) : c.length;
    std::vector<std::pair<int, int>> got;
    for (const TextLine& l : SplitTextLines(c.text, length)) got.push_back({static_cast<int>(l.start), l.count});
    EXPECT_EQ(got, c.lines) << c.text;
  }
  // Processing ends at the terminating zero whatever the length says.
  const char withZero[] = "ab\0cd";
  // Five characters lie within the array, but the scan stops at the inner zero and leaves one
  // line, "ab".
  ASSERT_EQ(SplitTextLines(withZero, 5).size(), 1u);
  EXPECT_EQ(SplitTextLines(withZero, 5)[0].count, 2);
  EXPECT_TRUE(SplitTextLines(nullptr, 5).empty());
}

TEST(BackgroundLayout, PositionsGiveAlignmentAndTop) {
  // Positions 1 to 3 run left, centre, right at the top and 4 to 6 the same at the bottom; 7 and
  // 200 are treated like 1. At the top the result is 1, so the offset of 4 counts only at the
  // bottom.
  struct Case {
    int position, alignment, top;
  } cases[] = {
      {1, kAlignLeft, 1},    {2, kAlignCentre, 1},  {3, kAlignRight, 1},  {4, kAlignLeft, 625},
      {5, kAlignCentre, 625}, {6, kAlignRight, 625}, {7, kAlignLeft, 1},   {200, kAlignLeft, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextAlignmentFor(c.position), c.alignment) << c.position;
    // 700 high, a 70-pixel block, offset 4: 700 - 70 - 4 - 1.
    EXPECT_EQ(TextTopFor(c.position, 700, 70, 4), c.top) << c.position;
  }
}

// A centred line starts at 5 + ((100 - width) >> 1), which is 5 + 35 = 40 for width 30. The shift
// rounds down, so a line wider than the space starts left of the offset. Right alignment gives 5 +
// 100 - 30 = 75.
TEST(BackgroundLayout, LineX) {
  EXPECT_EQ(LineX(kAlignLeft, 5, 100, 30), 5);
  EXPECT_EQ(LineX(kAlignCentre, 5, 100, 30), 40);
  EXPECT_EQ(LineX(kAlignCentre, 5, 100, 31), 39);   // 69 >> 1
  EXPECT_EQ(LineX(kAlignCentre, 5, 100, 105), 2);   // -5 >> 1 is -3
  EXPECT_EQ(LineX(kAlignRight, 5, 100, 30), 75);
}

// Points become pixels as dpi x points / 72 with the fraction dropped: 96 x 26 / 72 is 34.67 and
// gives 34.
TEST(BackgroundLayout, PixelHeightTruncates) {
  EXPECT_EQ(PixelHeight(96, 26.0), 34);
  EXPECT_EQ(PixelHeight(96, 16.0), 21);
  EXPECT_EQ(PixelHeight(96, 6.0), 8);
  EXPECT_EQ(PixelHeight(120, 26.0), 43);
  EXPECT_EQ(PixelHeight(96, 0.0), 0);
}

// Zero is a valid factor, and negative ones are raised to it. NaN fails every ordered comparison,
// so it cannot be left to plain limit checks and has a result of its own, 1.0.
TEST(BackgroundLayout, TextSizeFactorsAreClamped) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double factor, bounded;
  } cases[] = {
      {"normal", 1.25, 1.25},
      {"the default", 1.0, 1.0},
      {"the limit", kMaxTextSizeFactor, kMaxTextSizeFactor},
      {"0: the font's default height", 0.0, 0.0},
      {"negative", -2.5, 0.0},
      {"-inf", -inf, 0.0},
      {"inf", inf, kMaxTextSizeFactor},
      {"1e9", 1e9, kMaxTextSizeFactor},
      {"just above the limit", kMaxTextSizeFactor + 0.5, kMaxTextSizeFactor},
      {"NaN: the default factor", std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const Case& c : cases) EXPECT_EQ(BoundedTextSizeFactor(c.factor), c.bounded) << c.what;
}

TEST(BackgroundLayout, FaceListsAndKeys) {
  // Blanks around a name are removed and those inside it stay. Empty entries are kept, so "a,,b"
  // has three names and an empty text gives one empty name, not an empty list.
  EXPECT_EQ(SplitFaceList(" Cambria Bold Italic,\tTimes New Roman Bold Italic\r\n"),
            (std::vector<std::string>{"Cambria Bold Italic", "Times New Roman Bold Italic"}));
  EXPECT_EQ(SplitFaceList("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitFaceList(""), (std::vector<std::string>{""}));
  EXPECT_EQ(FaceKey("Times New Roman"), "times new roman");
  EXPECT_EQ(FaceKey(" \t\r\n"), "");
  EXPECT_EQ(FaceKey(""), "");
  // Keys are cut to 31 characters as well as lowered, so names that differ only after that point
  // share a key.
  EXPECT_EQ(FaceKey(std::string(40, 'X')), std::string(31, 'x'));
}

}  // namespace
