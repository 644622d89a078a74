// Drawing (gdi32, msimg32): brushes, fonts, text, device-independent
// bitmaps. Colours are COLORREF values (0x00BBGGRR).
#pragma once

#include "platform/types.h"
#include "platform/window.h"

namespace plat {

Handle getDC(WindowHandle window);  // 0 = the screen
int releaseDC(WindowHandle window, Handle dc);
bool deleteObject(Handle object);
Handle selectObject(Handle dc, Handle object);  // the previous object

Handle createSolidBrush(std::uint32_t color);
bool fillRect(Handle dc, const Rect& rect, Handle brush);

// GradientFill with two vertices and one GRADIENT_FILL_RECT_V rectangle
// (channels given as 8-bit values shifted left by 8). The function is looked
// up in "msimg32.dll" once per process; false when it is missing or fails.
bool gradientFillRectV(Handle dc, int x0, int y0, std::uint32_t color0, int x1, int y1, std::uint32_t color1);

enum : int { kLogPixelsY = 90 };
int getDeviceCaps(Handle dc, int index);

// CreateFontA with every parameter.
Handle createFont(int height, int width, int escapement, int orientation, int weight, bool italic, bool underline,
                  bool strikeOut, std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const std::string& face);
enum : std::uint32_t {
  kFwNormal = 400,
  kAnsiCharset = 0,
  kDefaultCharset = 1,
  kOutTtPrecis = 4,
  kClipDefaultPrecis = 0,
  kProofQuality = 2,
  kDefaultPitch = 0,
  kFfDontCare = 0,
};
// EnumFontFamiliesExA on `dc` for a LOGFONTA with `face`, `charSet` and
// pitch-and-family 0, flags 0, through a callback that returns `stopValue`
// at the first font. Returns what the call returns.
int enumFontFamiliesExStop(Handle dc, const std::string& face, std::uint32_t charSet, int stopValue);

enum : int { kTransparent = 1 };
int setBkMode(Handle dc, int mode);
std::uint32_t setTextColor(Handle dc, std::uint32_t color);
bool setTextJustification(Handle dc, int extra, int count);
bool getTextExtentPoint32(Handle dc, const char* text, int count, int* width, int* height);
bool textOut(Handle dc, int x, int y, const char* text, int count);

// Bitmaps. `info` is a packed BITMAPINFO (header and palette).
Handle loadBitmap(ModuleHandle module, int resourceId);  // LoadBitmapA(MAKEINTRESOURCE(id))
enum : std::uint32_t { kDibRgbColors = 0, kSrcCopy = 0xCC0020 };
int getDIBits(Handle dc, Handle bitmap, std::uint32_t start, std::uint32_t lines, void* bits, void* info,
              std::uint32_t usage);
int stretchDIBits(Handle dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const void* info, std::uint32_t usage, std::uint32_t rasterOperation);
enum : int { kHalftone = 4 };
int setStretchBltMode(Handle dc, int mode);
bool setBrushOrgEx(Handle dc, int x, int y);

}  // namespace plat
