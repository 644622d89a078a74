// Layout arithmetic of the background window.
#include "ui/background_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "archive/settings.h"
#include "report/errors.h"

namespace {

// x >> 1 on a two's-complement integer (rounds towards minus infinity),
// written out so it does not depend on how the compiler shifts negatives.
std::int64_t halfDown(std::int64_t x) { return x >= 0 ? x / 2 : -((-x + 1) / 2); }

// The two predicates differ on purpose: a space or tab ends no line, but it is trimmed from face
// names and leaves a face name blank.
bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Rounds the quotient up for positive a and b, so a partly filled last tile or band still counts:
// 800 over 300 gives 1099 / 300 = 3.
std::int32_t ceilDiv(std::int32_t a, std::int32_t b) { return (a + b - 1) / b; }

}  // namespace

// In an area of columns 0 to 799, a width of 600 gives left = 199 / 2 = 99 and right = 698. The
// sum is taken in 64 bits so that large coordinates cannot overflow it. A size of 0 yields right =
// left - 1, which RectValid rejects.
InclusiveRect CentreA(const InclusiveRect& area, std::int32_t sw, std::int32_t sh) {
  InclusiveRect r;
  r.left = static_cast<std::int32_t>((static_cast<std::int64_t>(area.left) + area.right - sw) / 2);
  r.top = static_cast<std::int32_t>((static_cast<std::int64_t>(area.top) + area.bottom - sh) / 2);
  r.right = r.left + sw - 1;
  r.bottom = r.top + sh - 1;
  return r;
}

InclusiveRect FitPicture(const InclusiveRect& area, std::int32_t w, std::int32_t h) {
  if (!RectValid(area) || w <= 0 || h <= 0) return area;
  const std::int64_t W = RectWidth(area), H = RectHeight(area);
  InclusiveRect r = area;
  // When the height leaves more room than the width, the full width is kept and the height follows
  // from it. A 400 x 200 picture in 800 x 600 compares 3 with 2, becomes 400 rows high and lands
  // on rows 100 to 499.
  if (static_cast<double>(H) / h > static_cast<double>(W) / w) {
    const std::int64_t newHeight = h * W / w;
    r.top = static_cast<std::int32_t>(halfDown(static_cast<std::int64_t>(area.top) + area.bottom - newHeight + 1));
    r.bottom = static_cast<std::int32_t>(r.top + newHeight - 1);
  } else {
    const std::int64_t newWidth = w * H / h;
    r.left = static_cast<std::int32_t>(halfDown(static_cast<std::int64_t>(area.left) + area.right - newWidth + 1));
    r.right = static_cast<std::int32_t>(r.left + newWidth - 1);
  }
  return r;
}

std::vector<InclusiveRect> PicturePlacement(const InclusiveRect& client, std::int32_t w, std::int32_t h,
                                            std::int32_t bitmapSize, std::int32_t stretchMode) {
  std::vector<InclusiveRect> out;
  if (w <= 0 || h <= 0 || bitmapSize <= 0) return out;
  // Tiling ignores the percentage beyond the check that it is positive. A client 800 wide and a
  // picture 300 wide give three columns, the last spanning 600 to 899.
  if (stretchMode == 3) {
    // Tiles at natural size from the origin; the window edge cuts the last
    // row and column.
    const std::int32_t columns = ceilDiv(RectWidth(client), w), rows = ceilDiv(RectHeight(client), h);
    for (std::int32_t c = 0; c < columns; ++c)
      for (std::int32_t r = 0; r < rows; ++r) out.push_back({c * w, r * h, c * w + w - 1, r * h + h - 1});
    return out;
  }
  // For the other modes bitmapSize is a percentage of the client, not of the picture: 50 on a
  // client 800 wide leaves a centred area 400 wide.
  const double scale = bitmapSize * 0.01;
  const auto newWidth = static_cast<std::int32_t>(std::lround(RectWidth(client) * scale));
  const auto newHeight = static_cast<std::int32_t>(std::lround(RectHeight(client) * scale));
  InclusiveRect r = CentreA(client, newWidth, newHeight);
  if (stretchMode == 1) {
    r = FitPicture(r, w, h);
  } else if (stretchMode == 2) {
    // The integer divisions give the largest whole enlargement that fits both ways: 300 x 200 in
    // 800 x 600 has min(2, 3) = 2 and is drawn at 600 x 400. A picture larger than the area gives
    // 0 and is shrunk to fit instead.
    const std::int32_t k = std::min(RectWidth(r) / w, RectHeight(r) / h);
    r = k <= 0 ? FitPicture(r, w, h) : CentreA(r, w * k, h * k);
  }
  out.push_back(r);
  return out;
}

// Splits the total into a quotient paid at every step and a remainder handed out one unit at a
// time. A negative n flips both signs, which keeps the ratio and leaves n_ positive for next().
EvenStepper::EvenStepper(std::int32_t total, std::int32_t n) : n_(n) {
  if (n == 0) internalError("even_stepper", __LINE__);
  if (n < 0) {
    total = -total;
    n_ = -n;
  }
  quotient_ = total / n_;
  remainder_ = std::abs(total - quotient_ * n_);
  // The sign comes from the total because the quotient may be 0: -3 over 4 steps has quotient 0
  // and remainder 3, and returns 0, -1, -1, -1.
  sign_ = total < 0 ? -1 : 1;
}

// The accumulator stays below n_ between calls, and passing n_ pays out one extra unit. A total of
// 10 over 4 steps returns 2, 3, 2, 3, after which the accumulator is back at 0.
std::int32_t EvenStepper::next() {
  accumulator_ += remainder_;
  if (accumulator_ < n_) return quotient_;
  accumulator_ -= n_;
  return quotient_ + sign_;
}

// Heights below 448 give bands of one row, 448 to 671 two rows, and 672 or more three.
std::int32_t GradientBandHeight(std::int32_t height) { return std::max(1, std::min(3, height / 224)); }

std::vector<GradientBand> GradientBands(const InclusiveRect& rect, std::uint32_t topColor, std::uint32_t bottomColor) {
  std::vector<GradientBand> bands;
  // An empty client (a minimised window) has no rows to paint; a band
  // count of zero would be a stepper over no steps.
  if (!RectValid(rect)) return bands;
  const std::int32_t height = RectHeight(rect);
  const std::int32_t band = GradientBandHeight(height);
  const std::int32_t count = ceilDiv(height, band);
  auto channel = [](std::uint32_t color, int shift) { return static_cast<std::int32_t>((color >> shift) & 0xFF); };
  // The totals are top minus bottom, so the loop subtracts the steps; a channel that brightens
  // downwards has a negative total and grows. The shifts take red from the lowest byte, then
  // green, then blue.
  EvenStepper red(channel(topColor, 0) - channel(bottomColor, 0), count);
  EvenStepper green(channel(topColor, 8) - channel(bottomColor, 8), count);
  EvenStepper blue(channel(topColor, 16) - channel(bottomColor, 16), count);
  std::int32_t r = channel(topColor, 0), g = channel(topColor, 8), b = channel(topColor, 16);
  bands.reserve(static_cast<std::size_t>(count));
  // Stepping before the band is stored makes the last band land on the bottom colour, while the
  // first is already one step away from the top colour. The loop must run exactly count times for
  // that.
  for (std::int64_t y = rect.top; y <= rect.bottom; y += band) {
    r -= red.next();
    g -= green.next();
    b -= blue.next();
    // The last band may be cut short: 601 rows in bands of 2 make 301 bands, the last a single
    // row.
    const auto bandBottom = static_cast<std::int32_t>(std::min<std::int64_t>(y + band, rect.bottom + 1ll) - 1);
    const std::uint32_t color = (static_cast<std::uint32_t>(r) & 0xFF) | (static_cast<std::uint32_t>(g) & 0xFF) << 8 |
                                (static_cast<std::uint32_t>(b) & 0xFF) << 16;
    bands.push_back({{rect.left, static_cast<std::int32_t>(y), rect.right, bandBottom}, color});
  }
  return bands;
}

// Empty lines between breaks are kept, but a break at the very end adds no further line:
// "a\r\n\r\nb" gives counts 1, 0 and 1, and "a\n" gives one line.
std::vector<TextLine> SplitTextLines(const char* text, std::int32_t length) {
  std::vector<TextLine> lines;
  if (!text || length <= 0) return lines;
  const std::size_t end = strnlen(text, static_cast<std::size_t>(length));
  std::size_t pos = 0;
  while (pos < end) {
    // The line with its break: up to the first CR or LF, plus its partner
    // when the break is a CR LF or LF CR pair.
    std::size_t lineEnd = pos;
    while (lineEnd < end && !isBreak(text[lineEnd])) ++lineEnd;
    if (lineEnd < end) {
      ++lineEnd;
      // Only a different break character joins the first, so "\n\n" remains two breaks.
      if (lineEnd < end && isBreak(text[lineEnd]) && text[lineEnd] != text[lineEnd - 1]) ++lineEnd;
    }
    std::size_t taken = lineEnd - pos;
    const std::size_t start = pos;
    pos += taken;
    if (taken > 0 && isBreak(text[start + taken - 1])) {
      --taken;
      if (taken > 0 && isBreak(text[start + taken - 1])) --taken;
    }
    lines.push_back({start, static_cast<std::int32_t>(taken)});
  }
  return lines;
}

// Position 0 and values out of range fall through to left.
int TextAlignmentFor(int position) {
  if (position == 2 || position == 5) return kAlignCentre;
  if (position == 3 || position == 6) return kAlignRight;
  return kAlignLeft;
}

// At the bottom, the offset reserves room for the shadow, drawn that many pixels lower: height
// 600, block 80 and offset 4 give 515, and the shadow ends on row 598.
std::int32_t TextTopFor(int position, std::int32_t clientHeight, std::int32_t blockHeight, std::int32_t offset) {
  if (position >= 4 && position <= 6) return clientHeight - blockHeight - offset - 1;
  return 1;
}

// A line wider than the space starts left of x0 when centred or right-aligned: 103 in 100 moves it
// by -2 or -3.
std::int32_t LineX(int alignment, std::int32_t x0, std::int32_t available, std::int32_t lineWidth) {
  if (alignment == kAlignCentre) return static_cast<std::int32_t>(x0 + halfDown(available - lineWidth));
  if (alignment == kAlignRight) return x0 + available - lineWidth;
  return x0;
}

// The fraction is dropped: 26 points at 96 dots per inch are 34.67, giving 34.
std::int32_t PixelHeight(int logPixelsY, double points) {
  return static_cast<std::int32_t>(logPixelsY * points * (1.0 / 72));
}

double BoundedTextSizeFactor(double factor) {
  // NaN must be caught first, since its comparisons are all false and clamp would hand it back.
  if (std::isnan(factor)) return 1.0;
  return std::clamp(factor, 0.0, kMaxTextSizeFactor);
}

std::vector<std::string> SplitFaceList(const std::string& list) {
  std::vector<std::string> faces;
  std::size_t pos = 0;
  for (;;) {
    std::size_t comma = list.find(',', pos);
    std::size_t end = comma == std::string::npos ? list.size() : comma;
    std::size_t a = pos, b = end;
    while (a < b && isBlank(list[a])) ++a;
    while (b > a && isBlank(list[b - 1])) --b;
    faces.push_back(list.substr(a, b - a));
    // The piece after the last comma is stored before the loop ends, so an empty list yields one
    // empty piece.
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return faces;
}

std::string FaceKey(const std::string& face) {
  if (std::all_of(face.begin(), face.end(), isBlank)) return std::string();
  // Names that agree in their first 31 bytes share one answer. Just A to Z are folded; other bytes
  // stay as they are.
  std::string key = face.substr(0, 31);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return key;
}
