// Control API of the fake's own windows and drawing: every call of
// platform/window.h and platform/gdi.h is recorded in order, device
// contexts remember their selected font and text colour, and text is
// measured with a simple rule (each character is half the font height
// wide, at least 1 pixel; a line is the font height tall).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace fake {

// One recorded call. `args` by operation:
//   registerClass {style}, text class    createWindowEx {exStyle, style, x, y, w, h, parent}, text class
//   showWindow {window, command}          setWindowText {window}, text
//   invalidateRect {window, erase}        setForegroundWindow / setActiveWindow / destroyWindow {window}
//   setWindowProc {window}                fillRect {left, top, right, bottom, brush colour}
//   gradientFill {x0, y0, c0, x1, y1, c1} createFont {height, weight, italic, charSet, outPrecision,
//                                                     clipPrecision, quality, pitchAndFamily}, text face
//   textOut {x, y, text colour, font height}, text   setBkMode {mode}   setTextColor {colour}
//   stretchDIBits {x, y, w, h, srcX, srcY, srcW, srcH, rop}   setStretchBltMode {mode}
//   setBrushOrgEx {x, y}  enumFontFamilies {charSet}, text face   deleteObject {handle}
//   selectObject {handle}   setTextJustification {extra, count}
struct GdiCall {
  std::string op;
  std::vector<std::int64_t> args;
  std::string text;
};
const std::vector<GdiCall>& gdiCalls();
std::vector<GdiCall> gdiCalls(const std::string& op);  // only those of one operation
void clearGdiCalls();

// Forgets windows, objects, calls and settings (done by fake::reset too).
void resetGdi();
void setInstalledFonts(const std::vector<std::string>& faces);  // default "Arial", "Times New Roman"
void setGradientFillAvailable(bool available);                  // default true
void setLogPixelsY(int dpi);                                    // default 96
void setScreenSize(int width, int height);                      // default 1024 x 768
void setWorkArea(bool available, const plat::Rect& area);       // default 0,0,1024,728
// A bitmap resource for loadBitmap/getDIBits: 24-bit rows bottom-up in
// `bits` (stride rounded to 4 bytes).
void addBitmapResource(int id, int width, int height, const std::string& bits);

// The procedure a window was created with (or subclassed to); 0 if none.
plat::WindowProc windowProc(plat::WindowHandle window);
// Sizes the client area of a window created through createWindowEx.
void setClientSize(plat::WindowHandle window, int width, int height);
// A device context of its own for tests that call drawing code directly.
plat::Handle newDC();

}  // namespace fake
