// Drawing (gdi32, msimg32).
#include "platform/gdi.h"
#include "platform/win32/window_procs.h"

namespace plat {

using win32::hdc;
using win32::hwnd;

namespace {
// Passes drawing calls to gdi32 and converts between portable handles and rectangles and their
// native forms. Objects made here belong to the caller: select one into a device context, draw,
// select the previous one back, then delete it. Vertical gradients depend on msimg32, loaded at
// run time, and report false when it can't be used so that the caller can draw them another way.
HGDIOBJ obj(Handle h) { return reinterpret_cast<HGDIOBJ>(h); }
Handle handleOf(const void* p) { return reinterpret_cast<Handle>(p); }
RECT toNative(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
}  // namespace

// Pair each successful call with releaseDC for the same window; deleteObject is not for device
// contexts.
Handle getDC(WindowHandle window) { return handleOf(GetDC(hwnd(window))); }
int releaseDC(WindowHandle window, Handle dc) { return ReleaseDC(hwnd(window), hdc(dc)); }
// Fails while a pen, brush or font is still selected into a device context, so select the old
// object back first.
bool deleteObject(Handle object) { return DeleteObject(obj(object)) != 0; }
// Returns the object that was selected before; keep it to restore the context. For a region the
// result is a region type code instead.
Handle selectObject(Handle dc, Handle object) { return handleOf(SelectObject(hdc(dc), obj(object))); }

// Color is a COLORREF with red in the lowest byte: 0x000000FF is red and 0x00FF0000 is blue.
Handle createSolidBrush(std::uint32_t color) { return handleOf(CreateSolidBrush(color)); }
// The right and bottom edges are not painted, so rectangles that share an edge don't overlap.
bool fillRect(Handle dc, const Rect& rect, Handle brush) {
  RECT r = toNative(rect);
  return FillRect(hdc(dc), &r, reinterpret_cast<HBRUSH>(brush)) != 0;
}

bool gradientFillRectV(Handle dc, int x0, int y0, std::uint32_t color0, int x1, int y1, std::uint32_t color1) {
  using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
  // Windows without msimg32 (or without the export) falls back to bands;
  // the lookup is made once.
  static bool looked = false;
  static GradientFillFn gradientFill = nullptr;
  if (!looked) {
    // Set before loading, so a failed lookup is remembered too. The library stays loaded, as the
    // stored function pointer needs it.
    looked = true;
    if (HMODULE m = LoadLibraryA("msimg32.dll"))
      gradientFill = reinterpret_cast<GradientFillFn>(reinterpret_cast<void (*)()>(GetProcAddress(m, "GradientFill")));
  }
  if (!gradientFill) return false;
  // A vertex colour has 16 bits per channel, so each byte moves to the high half. For 0x00804020
  // the shifts 0, 8 and 16 give red 0x2000, green 0x4000 and blue 0x8000.
  auto channel = [](std::uint32_t color, int shift) { return static_cast<COLOR16>(((color >> shift) & 0xFF) << 8); };
  TRIVERTEX v[2] = {{x0, y0, channel(color0, 0), channel(color0, 8), channel(color0, 16), 0},
                    {x1, y1, channel(color1, 0), channel(color1, 8), channel(color1, 16), 0}};
  // These are indexes into v: the rectangle spans vertex 0 and vertex 1, and the colour runs from
  // top to bottom between them.
  GRADIENT_RECT rect = {0, 1};
  return gradientFill(hdc(dc), v, 2, &rect, 1, GRADIENT_FILL_RECT_V) != 0;
}

int getDeviceCaps(Handle dc, int index) { return GetDeviceCaps(hdc(dc), index); }

// A positive height asks for a cell height, a negative one for a character height without internal
// leading. Windows picks the nearest match, so a missing face still gives a font; delete it when
// done.
Handle createFont(int height, int width, int escapement, int orientation, int weight, bool italic, bool underline,
                  bool strikeOut, std::uint32_t charSet, std::uint32_t outPrecision, std::uint32_t clipPrecision,
                  std::uint32_t quality, std::uint32_t pitchAndFamily, const std::string& face) {
  return handleOf(CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, face.c_str()));
}

namespace {
struct StopAt {
  int value;
};
int CALLBACK stopAtFirstFont(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM param) {
  // Zero ends the enumeration and any other value lets it go on, so the given value decides
  // whether it stops at the first font.
  return reinterpret_cast<StopAt*>(param)->value;
}
}  // namespace

// The result is the callback's last return value, so a match gives stopValue back. With 0 the
// enumeration ends at the first font; with 1 it visits each match and still gives 1.
int enumFontFamiliesExStop(Handle dc, const std::string& face, std::uint32_t charSet, int stopValue) {
  LOGFONTA lf = {};
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfPitchAndFamily = 0;
  // Copies at most 31 characters and the terminator, so a longer face name is cut.
  lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  // A local is enough here, since the enumeration finishes before the call returns.
  StopAt stop{stopValue};
  return EnumFontFamiliesExA(hdc(dc), &lf, reinterpret_cast<FONTENUMPROCA>(&stopAtFirstFont),
                             reinterpret_cast<LPARAM>(&stop), 0);
}

int setBkMode(Handle dc, int mode) { return SetBkMode(hdc(dc), mode); }
std::uint32_t setTextColor(Handle dc, std::uint32_t color) { return SetTextColor(hdc(dc), color); }
// Spreads extra units over count break characters in the text drawn afterwards: 12 over 4 spaces
// widens each by 3. It stays in force, so set it back to 0 after the line.
bool setTextJustification(Handle dc, int extra, int count) { return SetTextJustification(hdc(dc), extra, count) != 0; }
// Count is in bytes and the text needs no terminator. On failure width and height are left as they
// were.
bool getTextExtentPoint32(Handle dc, const char* text, int count, int* width, int* height) {
  SIZE size = {};
  if (!GetTextExtentPoint32A(hdc(dc), text, count, &size)) return false;
  *width = size.cx;
  *height = size.cy;
  return true;
}
bool textOut(Handle dc, int x, int y, const char* text, int count) { return TextOutA(hdc(dc), x, y, text, count) != 0; }

Handle loadBitmap(ModuleHandle module, int resourceId) {
  return handleOf(LoadBitmapA(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEA(resourceId)));
}

// With null bits it fills in the header at info instead of copying pixels, which lets a caller
// size the buffer first. The bitmap must not be selected into a device context.
int getDIBits(Handle dc, Handle bitmap, std::uint32_t start, std::uint32_t lines, void* bits, void* info,
              std::uint32_t usage) {
  return GetDIBits(hdc(dc), reinterpret_cast<HBITMAP>(bitmap), start, lines, bits, static_cast<BITMAPINFO*>(info),
                   usage);
}

int stretchDIBits(Handle dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const void* info, std::uint32_t usage, std::uint32_t rasterOperation) {
  return StretchDIBits(hdc(dc), x, y, width, height, srcX, srcY, srcWidth, srcHeight, bits,
                       static_cast<const BITMAPINFO*>(info), usage, rasterOperation);
}

// After choosing HALFTONE, call setBrushOrgEx, or brush patterns may be misaligned.
int setStretchBltMode(Handle dc, int mode) { return SetStretchBltMode(hdc(dc), mode); }
bool setBrushOrgEx(Handle dc, int x, int y) { return SetBrushOrgEx(hdc(dc), x, y, nullptr) != 0; }

}  // namespace plat
