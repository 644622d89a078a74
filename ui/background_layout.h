// Layout arithmetic of the background window: rectangles, picture
// placement, gradient bands and text lines. Pure computation, so every rule
// can be tested without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A rectangle whose right and bottom are its last pixel column and row.
struct InclusiveRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline std::int32_t RectWidth(const InclusiveRect& r) { return r.right - r.left + 1; }
inline std::int32_t RectHeight(const InclusiveRect& r) { return r.bottom - r.top + 1; }
inline bool RectValid(const InclusiveRect& r) { return r.right >= r.left && r.bottom >= r.top; }
inline bool operator==(const InclusiveRect& a, const InclusiveRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A size of sw x sh centred in `area` (integer halves truncated towards zero).
InclusiveRect CentreA(const InclusiveRect& area, std::int32_t sw, std::int32_t sh);
// The picture's proportions (w x h) fitted into `area`; unchanged unless
// the area is valid and w, h > 0. Centred with the spare pixel of an odd
// gap on the far side.
InclusiveRect FitPicture(const InclusiveRect& area, std::int32_t w, std::int32_t h);

// The rectangles the background picture is drawn into, for a picture of
// w x h in the inclusive client rectangle: none when the picture is empty
// or `bitmapSize` <= 0; the tiles of mode 3; else one rectangle (mode 1 fit,
// 2 whole multiple, any other value stretch).
std::vector<InclusiveRect> PicturePlacement(const InclusiveRect& client, std::int32_t w, std::int32_t h,
                                            std::int32_t bitmapSize, std::int32_t stretchMode);

// Spreads an integer total over n steps with no accumulated error: after n
// steps the returned values add up to the total. n = 0 is an internal fault.
class EvenStepper {
 public:
  EvenStepper(std::int32_t total, std::int32_t n);
  std::int32_t next();

 private:
  std::int32_t n_, quotient_, remainder_, sign_, accumulator_ = 0;
};

// One horizontal band of the gradient fallback.
struct GradientBand {
  InclusiveRect rect;
  std::uint32_t color;
};
// Band height for a client of `height` rows: height / 224 clamped to 1..3.
std::int32_t GradientBandHeight(std::int32_t height);
// The bands that paint a vertical gradient from `topColor` to `bottomColor`
// over `rect`; the last band carries exactly `bottomColor`.
std::vector<GradientBand> GradientBands(const InclusiveRect& rect, std::uint32_t topColor, std::uint32_t bottomColor);

// One line of a text: `count` characters from `start`, its break removed.
struct TextLine {
  std::size_t start;
  std::int32_t count;
};
// Splits the first `length` characters of `text` (ending early at a zero)
// at CR or LF; a CR LF or LF CR pair is one break.
std::vector<TextLine> SplitTextLines(const char* text, std::int32_t length);

// Text placement for a title position (0 hidden, 1..3 top left/centre/right,
// 4..6 bottom left/centre/right).
enum TextAlign : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };
int TextAlignmentFor(int position);
std::int32_t TextTopFor(int position, std::int32_t clientHeight, std::int32_t blockHeight, std::int32_t offset);
// x of a line of `lineWidth` in the available width starting at x0.
std::int32_t LineX(int alignment, std::int32_t x0, std::int32_t available, std::int32_t lineWidth);
// Font height in pixels for `points` at `logPixelsY` dots per inch.
std::int32_t PixelHeight(int logPixelsY, double points);
// A TitleSize or SubtitleSize as the window draws it: 0 (the font's
// default height) to kMaxTextSizeFactor. The settings may carry any double:
// NaN gives the default factor 1, a negative factor (also -inf) 0, one
// above the limit (also +inf) the limit.
double BoundedTextSizeFactor(double factor);

// The face-name list split at commas, each piece trimmed of blanks, CR, LF
// and tabs (empty pieces kept, they are never installed).
std::vector<std::string> SplitFaceList(const std::string& list);
// The key under which a face's answer is remembered: at most 31
// characters, lower case; "" for an empty or all-blank name.
std::string FaceKey(const std::string& face);
