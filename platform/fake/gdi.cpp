// The fake's own windows and drawing: recorded, with just enough state
// (client sizes, selected fonts, text colours) for layout code to be tested.
#include <algorithm>
#include <map>

#include "platform/fake/fake_gdi.h"
#include "platform/fake/state.h"

namespace {

// Stands in for the window manager and GDI with one GdiState behind gdi(), which the fake::
// functions set up and the plat:: functions read and change. Drawing calls append a GdiCall
// through record and paint nothing. Windows, objects, bitmaps and device contexts are map entries
// keyed by handles from a single counter. A class must be registered before createWindowEx finds
// it, and a font must be created and selected into a device context before text is measured with
// it.
struct OwnWindow {
  std::string className, text;
  plat::WindowProc proc = nullptr;
  int clientWidth = 0, clientHeight = 0;
};

// Shared by brushes and fonts: `font` tells which one it is, and the field of the other kind stays
// 0.
struct ObjectInfo {
  bool font = false;
  std::uint32_t color = 0;  // brush colour
  int height = 0;           // font height
};

struct DcState {
  // 0 means that nothing was selected, and text is then measured as the system font.
  plat::Handle font = 0;
  std::uint32_t textColor = 0;
};

struct Bitmap {
  int width = 0, height = 0;
  std::string bits;
};

struct GdiState {
  std::vector<fake::GdiCall> calls;
  std::map<std::string, plat::WindowProc> classes;
  std::map<plat::WindowHandle, OwnWindow> windows;
  std::map<plat::Handle, ObjectInfo> objects;
  std::map<plat::Handle, DcState> dcs;
  // Bitmaps by resource id, as a test added them. loadBitmap copies one into `bitmaps` under a new
  // handle, so deleting that handle leaves the resource loadable.
  std::map<int, Bitmap> resources;
  std::map<plat::Handle, Bitmap> bitmaps;
  // Held in lower case because enumFontFamiliesExStop lowers the face it looks for.
  std::vector<std::string> fonts{"arial", "times new roman"};
  bool gradientAvailable = true;
  int logPixelsY = 96;
  int screenWidth = 1024, screenHeight = 768;
  bool workAreaAvailable = true;
  plat::Rect workArea{0, 0, 1024, 728};
  plat::Handle next = 0x50000;
};

GdiState& gdi() {
  static GdiState s;
  return s;
}

void record(const char* op, std::vector<std::int64_t> args, const std::string& text = "") {
  gdi().calls.push_back(fake::GdiCall{op, std::move(args), text});
}

// Steps before returning, so the first handle is 0x50004. Windows, objects, bitmaps and device
// contexts draw from the same counter, which keeps a handle of one kind from matching one of
// another.
plat::Handle newHandle() { return gdi().next += 4; }

// The lookup creates a default entry for a handle it has not seen, which is why newDC, getDC and
// beginPaint can hand out a bare number.
DcState& dcState(plat::Handle dc) { return gdi().dcs[dc]; }

int fontHeight(plat::Handle dc) {
  auto it = gdi().objects.find(dcState(dc).font);
  // Covers an empty selection, a deleted font and a selected object that is not a font, such as a
  // brush.
  if (it == gdi().objects.end() || !it->second.font) return 16;  // the system font
  // A negative height is a valid way to ask for a font in GDI, so -13 measures as 13.
  return it->second.height < 0 ? -it->second.height : it->second.height;
}

}  // namespace

namespace fake {

const std::vector<GdiCall>& gdiCalls() { return gdi().calls; }
std::vector<GdiCall> gdiCalls(const std::string& op) {
  std::vector<GdiCall> out;
  for (const GdiCall& c : gdi().calls)
    if (c.op == op) out.push_back(c);
  return out;
}
void clearGdiCalls() { gdi().calls.clear(); }
// Also restarts the handle counter, so a handle kept from before the reset can equal one given out
// later.
void resetGdi() { gdi() = GdiState(); }
void setInstalledFonts(const std::vector<std::string>& faces) {
  gdi().fonts.clear();
  // Lowered on the way in to keep the rule of the default list. The new faces replace the old ones
  // rather than add to them.
  for (const std::string& f : faces) gdi().fonts.push_back(detail::lower(f));
}
void setGradientFillAvailable(bool available) { gdi().gradientAvailable = available; }
void setLogPixelsY(int dpi) { gdi().logPixelsY = dpi; }
void setScreenSize(int width, int height) {
  gdi().screenWidth = width;
  gdi().screenHeight = height;
}
void setWorkArea(bool available, const plat::Rect& area) {
  gdi().workAreaAvailable = available;
  gdi().workArea = area;
}
void addBitmapResource(int id, int width, int height, const std::string& bits) {
  gdi().resources[id] = Bitmap{width, height, bits};
}
plat::WindowProc windowProc(plat::WindowHandle window) {
  auto it = gdi().windows.find(window);
  return it == gdi().windows.end() ? nullptr : it->second.proc;
}
void setClientSize(plat::WindowHandle window, int width, int height) {
  // An unknown handle gets a window entry here, so getClientRect then succeeds for it.
  gdi().windows[window].clientWidth = width;
  gdi().windows[window].clientHeight = height;
}
plat::Handle newDC() { return newHandle(); }

}  // namespace fake

namespace plat {

using fake::detail::injected;

// --- Windows ---------------------------------------------------------------

ModuleHandle getModuleHandle() { return 0x400000; }

std::uint16_t registerClass(std::uint32_t style, WindowProc proc, ModuleHandle, const std::string& className) {
  // Recorded before the checks, so failed registrations are in the list too.
  record("registerClass", {style}, className);
  if (injected("registerClass", className)) return 0;
  if (gdi().classes.count(className)) {
    setLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
    return 0;
  }
  gdi().classes[className] = proc;
  // The size already counts the new class, so the first one gets 0xC001. The result is never 0 for
  // a small number of classes, and 0 is what callers read as failure.
  return static_cast<std::uint16_t>(0xC000 + gdi().classes.size());
}

WindowHandle createWindowEx(std::uint32_t exStyle, const std::string& className, const std::string& title,
                            std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,
                            ModuleHandle) {
  record("createWindowEx", {exStyle, style, x, y, width, height, static_cast<std::int64_t>(parent)}, className);
  auto cls = gdi().classes.find(className);
  // An unregistered class fails ahead of the injection test, so an injected error shows up only
  // for classes that exist.
  if (cls == gdi().classes.end()) {
    setLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
    return 0;
  }
  if (injected("createWindowEx", className)) return 0;
  WindowHandle w = newHandle();
  OwnWindow& own = gdi().windows[w];
  own.className = className;
  own.text = title;
  // The procedure is copied from the class, so a later setWindowProc changes this window and not
  // others of its class.
  own.proc = cls->second;
  // A popup of size 0 is what a maximised window becomes: the screen.
  own.clientWidth = width > 0 ? width : gdi().screenWidth;
  // Width and height fall back separately: 300 x 0 on the default screen gives a client area of
  // 300 x 768.
  own.clientHeight = height > 0 ? height : gdi().screenHeight;
  return w;
}

std::intptr_t defWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

bool setWindowProc(WindowHandle window, WindowProc proc) {
  record("setWindowProc", {static_cast<std::int64_t>(window)});
  if (!window) return fake::detail::fail(kErrorInvalidWindowHandle);
  // Any handle but 0 is accepted, and one not seen before gets an entry, so windowProc can read
  // the procedure back.
  gdi().windows[window].proc = proc;
  return true;
}

bool destroyWindow(WindowHandle window) {
  record("destroyWindow", {static_cast<std::int64_t>(window)});
  return gdi().windows.erase(window) != 0;
}
bool showWindow(WindowHandle window, int command) {
  record("showWindow", {static_cast<std::int64_t>(window), command});
  return true;
}
bool setWindowText(WindowHandle window, const std::string& text) {
  record("setWindowText", {static_cast<std::int64_t>(window)}, text);
  auto it = gdi().windows.find(window);
  // Text is kept for known windows only, though the call is recorded and succeeds for others as
  // well.
  if (it != gdi().windows.end()) it->second.text = text;
  return true;
}
bool setForegroundWindow(WindowHandle window) {
  record("setForegroundWindow", {static_cast<std::int64_t>(window)});
  return true;
}
WindowHandle setActiveWindow(WindowHandle window) {
  record("setActiveWindow", {static_cast<std::int64_t>(window)});
  return 0;
}
bool invalidateRect(WindowHandle window, bool erase) {
  record("invalidateRect", {static_cast<std::int64_t>(window), erase});
  return true;
}
bool getClientRect(WindowHandle window, Rect* out) {
  auto it = gdi().windows.find(window);
  if (it == gdi().windows.end()) return fake::detail::fail(kErrorInvalidWindowHandle);
  *out = Rect{0, 0, it->second.clientWidth, it->second.clientHeight};
  return true;
}
bool getWorkArea(Rect* out) {
  if (!gdi().workAreaAvailable) return false;
  *out = gdi().workArea;
  return true;
}
int getSystemMetrics(int index) {
  // Any other index yields 0.
  return index == kSmCxScreen ? gdi().screenWidth : index == kSmCyScreen ? gdi().screenHeight : 0;
}
// The device context gets its entry on first use. endPaint drops the font and colour remembered
// for it, so the session must be passed back with its dc unchanged.
Handle beginPaint(WindowHandle, PaintSession* session) { return session->dc = newHandle(); }
void endPaint(WindowHandle, const PaintSession& session) { gdi().dcs.erase(session.dc); }

// --- Drawing ---------------------------------------------------------------

Handle getDC(WindowHandle) { return newHandle(); }
// A context that was never drawn with has no entry to erase, and its release succeeds all the
// same.
int releaseDC(WindowHandle, Handle dc) { return gdi().dcs.erase(dc) ? 1 : 1; }
bool deleteObject(Handle object) {
  record("deleteObject", {static_cast<std::int64_t>(object)});
  // The second erase runs only if the first found nothing. A handle that is in neither map, such
  // as the stock font's, gives false.
  return gdi().objects.erase(object) != 0 || gdi().bitmaps.erase(object) != 0;
}
Handle selectObject(Handle dc, Handle object) {
  record("selectObject", {static_cast<std::int64_t>(object)});
  DcState& s = dcState(dc);
  Handle previous = s.font ? s.font : 0x7FFF0;  // a stock font stands first
  // The stock handle is stored as 0, so the usual restore works: selecting 0x50008 first returns
  // 0x7FFF0, and selecting that again brings back the system font.
  s.font = object == 0x7FFF0 ? 0 : object;
  return previous;
}
Handle createSolidBrush(std::uint32_t color) {
  Handle h = newHandle();
  gdi().objects[h] = ObjectInfo{false, color, 0};
  return h;
}
bool fillRect(Handle, const Rect& r, Handle brush) {
  auto it = gdi().objects.find(brush);
  // A brush that was not created here, or was deleted already, is recorded as colour -1, which no
  // 32-bit unsigned colour can equal.
  std::int64_t color = it == gdi().objects.end() ? -1 : it->second.color;
  record("fillRect", {r.left, r.top, r.right, r.bottom, color});
  return true;
}
bool gradientFillRectV(Handle, int x0, int y0, std::uint32_t c0, int x1, int y1, std::uint32_t c1) {
  // Leaves before recording, so an unavailable gradient adds no call and the caller can tell from
  // false that nothing was drawn.
  if (!gdi().gradientAvailable) return false;
  record("gradientFill", {x0, y0, c0, x1, y1, c1});
  return true;
}
int getDeviceCaps(Handle, int index) { return index == kLogPixelsY ? gdi().logPixelsY : 0; }
Handle createFont(int height, int, int, int, int weight, bool italic, bool, bool, std::uint32_t charSet,
                  std::uint32_t outPrecision, std::uint32_t clipPrecision, std::uint32_t quality,
                  std::uint32_t pitchAndFamily, const std::string& face) {
  record("createFont", {height, weight, italic, charSet, outPrecision, clipPrecision, quality, pitchAndFamily}, face);
  Handle h = newHandle();
  // The height is kept with its sign, and fontHeight removes it when measuring.
  gdi().objects[h] = ObjectInfo{true, 0, height};
  return h;
}
int enumFontFamiliesExStop(Handle, const std::string& face, std::uint32_t charSet, int stopValue) {
  record("enumFontFamilies", {charSet}, face);
  const auto& fonts = gdi().fonts;
  // An installed face returns stopValue, as if a callback had ended the enumeration at the first
  // match. A missing face returns 1, so stopValue must differ from 1 to be told apart.
  return std::find(fonts.begin(), fonts.end(), fake::detail::lower(face)) != fonts.end() ? stopValue : 1;
}
int setBkMode(Handle, int mode) {
  record("setBkMode", {mode});
  return 2;
}
std::uint32_t setTextColor(Handle dc, std::uint32_t color) {
  record("setTextColor", {color});
  // Read before the new colour is stored, so callers can restore it afterwards.
  std::uint32_t previous = dcState(dc).textColor;
  dcState(dc).textColor = color;
  return previous;
}
bool setTextJustification(Handle, int extra, int count) {
  record("setTextJustification", {extra, count});
  return true;
}
bool getTextExtentPoint32(Handle dc, const char*, int count, int* width, int* height) {
  // Height 16 with 5 characters gives width 5 * 8 = 40. At height 1 the half is 0, and the minimum
  // of 1 keeps the text from having no width.
  int h = fontHeight(dc);
  *width = count * std::max(1, h / 2);
  *height = h;
  return true;
}
bool textOut(Handle dc, int x, int y, const char* text, int count) {
  // Colour and font height are taken at the time of the call, so later selections do not alter the
  // record. The text is cut by `count` and needs no terminating zero.
  record("textOut", {x, y, dcState(dc).textColor, fontHeight(dc)}, std::string(text, count));
  return true;
}
Handle loadBitmap(ModuleHandle, int resourceId) {
  auto it = gdi().resources.find(resourceId);
  if (it == gdi().resources.end()) return 0;
  Handle h = newHandle();
  gdi().bitmaps[h] = it->second;
  return h;
}
int getDIBits(Handle, Handle bitmap, std::uint32_t start, std::uint32_t lines, void* bits, void* info,
              std::uint32_t) {
  auto it = gdi().bitmaps.find(bitmap);
  if (it == gdi().bitmaps.end() || !info) return 0;
  auto* header = static_cast<std::uint8_t*>(info);
  // Writes the low byte first, as the bitmap header stores its numbers: 258 becomes 2, 1, 0, 0.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const Bitmap& b = it->second;
  // Rows are padded to 4 bytes: width 5 needs 120 bits, (120 + 31) / 32 is 4, so the stride is 16
  // for 15 bytes of pixels.
  int stride = ((b.width * 24 + 31) / 32) * 4;
  // Null `bits` asks for the format alone. A caller can size its buffer from the header filled in
  // here and call again for the rows.
  if (!bits) {
    // Format query: the bitmap as a 24-bit DIB.
    put32(4, static_cast<std::uint32_t>(b.width));
    put32(8, static_cast<std::uint32_t>(b.height));
    header[12] = 1;
    header[14] = 24;
    put32(20, static_cast<std::uint32_t>(stride * b.height));
    return 1;
  }
  std::uint32_t n = std::min<std::uint32_t>(lines, static_cast<std::uint32_t>(b.height) - start);
  // Limited by what the resource holds as well, so short bitmap data leaves the rest of the
  // caller's buffer untouched.
  std::size_t bytes = std::min<std::size_t>(b.bits.size(), static_cast<std::size_t>(stride) * n);
  std::copy(b.bits.begin(), b.bits.begin() + bytes, static_cast<char*>(bits));
  return static_cast<int>(n);
}
int stretchDIBits(Handle, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void*, const void*, std::uint32_t, std::uint32_t rop) {
  record("stretchDIBits", {x, y, width, height, srcX, srcY, srcWidth, srcHeight, rop});
  // Reports the target height as the number of lines, whatever the source size was.
  return height;
}
int setStretchBltMode(Handle, int mode) {
  record("setStretchBltMode", {mode});
  return 1;
}
bool setBrushOrgEx(Handle, int x, int y) {
  record("setBrushOrgEx", {x, y});
  return true;
}

}  // namespace plat
