// Text on the background window.
#include "ui/background_text.h"

#include <algorithm>

#include "platform/gdi.h"
#include "sg_core/string_set.h"
#include "ui/background_layout.h"

namespace {

// EnumFontFamiliesExA returns what the callback returned last; a value no
// enumeration produces by itself tells that a font was found.
constexpr int kFontFound = 0xCFB4;
// The most characters handed to one textOut call; a longer line is cut there.
constexpr int kMaxTextOut = 8192;

// Justification left on the dc would add to the measured width, so it is cleared first. It stays
// cleared for the textOut that follows in DrawTextLines.
bool measureLine(std::uintptr_t dc, const char* line, std::int32_t count, TextExtent* out) {
  plat::setTextJustification(dc, 0, 0);
  return plat::getTextExtentPoint32(dc, line, count, &out->width, &out->height);
}

plat::Rect clientRect(std::uintptr_t window) {
  plat::Rect r;
  if (!plat::getClientRect(window, &r)) r = plat::Rect();
  return r;
}

}  // namespace

// y moves on for empty and unmeasurable lines too, so blank lines in the text keep their space.
void DrawTextLines(std::uintptr_t dc, std::int32_t x0, std::int32_t y, std::int32_t available,
                   std::int32_t lineHeight, const char* text, std::int32_t length, int alignment) {
  if (!dc || !text) return;
  for (const TextLine& line : SplitTextLines(text, length)) {
    TextExtent size;
    if (measureLine(dc, text + line.start, line.count, &size) && line.count > 0)
      plat::textOut(dc, LineX(alignment, x0, available, size.width), y, text + line.start,
                    std::min(line.count, kMaxTextOut));
    y += lineHeight;
  }
}

// A line that cannot be measured adds neither width nor height. The result depends on the font
// selected in the dc, so the caller selects it first.
TextExtent MeasureTextLines(std::uintptr_t dc, const char* text, std::int32_t length) {
  TextExtent total;
  if (!dc || !text) return total;
  for (const TextLine& line : SplitTextLines(text, length)) {
    TextExtent size;
    if (!measureLine(dc, text + line.start, line.count, &size)) continue;
    total.width = std::max(total.width, size.width);
    total.height += size.height;
  }
  return total;
}

namespace {

// Faces asked about before, by answer: two of the runtime's string sets
// instead of a map with code of its own in the stub.
StringSet installedFaces, missingFaces;

}  // namespace

void ForgetFontAnswers() {
  installedFaces.clear();
  missingFaces.clear();
}

bool IsFontInstalled(const std::string& face) {
  const std::string key = FaceKey(face);
  if (key.empty()) return false;
  if (installedFaces.count(key)) return true;
  if (missingFaces.count(key)) return false;
  plat::Handle dc = plat::getDC(0);
  const bool installed = plat::enumFontFamiliesExStop(dc, key, plat::kDefaultCharset, kFontFound) == kFontFound;
  plat::releaseDC(0, dc);
  (installed ? installedFaces : missingFaces).insert(key);
  return installed;
}

// List order is preference order. The face is returned as written in the list, not as its key, and
// Arial is returned without being looked up.
std::string PickInstalledFont(const std::string& faceList) {
  for (const std::string& face : SplitFaceList(faceList))
    if (IsFontInstalled(face)) return face;
  return "Arial";
}

void DrawBackgroundText(std::uintptr_t window, std::uintptr_t dc, const std::string& text,
                        const std::string& faceList, double points, std::uint32_t color, int position,
                        std::int32_t offset, bool shadow) {
  if (text.empty() || position == 0) return;
  const plat::Rect client = clientRect(window);
  const std::int32_t W = client.right - client.left, H = client.bottom - client.top;
  const std::string face = PickInstalledFont(faceList);
  const auto length = static_cast<std::int32_t>(text.size());
  const int dpi = plat::getDeviceCaps(dc, plat::kLogPixelsY);

  // The largest size from the requested one down, a point at a time, that
  // fits across the window; 6 points is the floor.
  std::int32_t pixelHeight;
  plat::Handle font;
  TextExtent block;
  // Leaves with the accepted font alive but not selected; rejected ones are deleted on the way. At
  // 96 dots per inch a start of 26 points tries 34 pixels, then 33 for 25 points.
  for (;;) {
    pixelHeight = PixelHeight(dpi, points);
    font = plat::createFont(pixelHeight, 0, 0, 0, plat::kFwNormal, false, false, false, plat::kAnsiCharset,
                            plat::kOutTtPrecis, plat::kClipDefaultPrecis, plat::kProofQuality,
                            plat::kDefaultPitch | plat::kFfDontCare, face);
    plat::Handle previous = plat::selectObject(dc, font);
    block = MeasureTextLines(dc, text.c_str(), length);
    // GDI does not delete a font that is still selected, so the previous one goes back in before
    // either deleteObject.
    plat::selectObject(dc, previous);
    // The width check counts the shadow's start at offset + 2. Any size of 6 points or less is
    // accepted even if too wide, so a start of 6.5 can end at 5.5.
    if (points <= 6.0 || block.width + offset + 2 < W) break;
    plat::deleteObject(font);
    points -= 1.0;
  }

  // Leaves 2 pixels at either side plus the offset twice: 800 wide with offset 4 gives 788, so the
  // text spans 2 to 789 and its shadow 6 to 793.
  const std::int32_t available = W - 2 * offset - 4;
  const int alignment = TextAlignmentFor(position);
  const std::int32_t top = TextTopFor(position, H, block.height, offset);
  plat::Handle previous = plat::selectObject(dc, font);
  plat::setBkMode(dc, plat::kTransparent);
  // The black copy goes first so that the coloured text covers it where they overlap.
  if (shadow) {
    plat::setTextColor(dc, 0);
    DrawTextLines(dc, offset + 2, top + offset, available, pixelHeight, text.c_str(), length, alignment);
  }
  plat::setTextColor(dc, color);
  DrawTextLines(dc, 2, top, available, pixelHeight, text.c_str(), length, alignment);
  plat::selectObject(dc, previous);
  plat::deleteObject(font);
}
