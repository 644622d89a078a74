// Window classes, windows and painting (user32).
#include "platform/window.h"
#include "platform/win32/window_procs.h"

namespace plat {
namespace win32 {

namespace {

// Wraps the user32 window calls in portable handle and procedure types. A portable procedure
// passed to registerClass or setWindowProc goes through nativeProc, which ties it to one of the
// compiled trampolines; the system later calls that trampoline, which finds the procedure in
// slotProcs by its own number. The slot count must equal the length of the number list in
// AllTrampolines.
constexpr int kSlots = 16;
// Null marks a free slot. Slots fill from the front and are not released, because a window or
// class may still hold the trampoline's address.
WindowProc slotProcs[kSlots];

// A native callback receives nothing that names the portable procedure, so the slot number is
// compiled into the function: trampoline<3> calls slotProcs[3].
template <int N>
LRESULT CALLBACK trampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return slotProcs[N](reinterpret_cast<WindowHandle>(window), message, wParam, lParam);
}

template <int... N>
struct Trampolines {
  static constexpr WNDPROC table[sizeof...(N)] = {&trampoline<N>...};
};
template <int... N>
constexpr WNDPROC Trampolines<N...>::table[sizeof...(N)];
using AllTrampolines = Trampolines<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>;

}  // namespace

WNDPROC nativeProc(WindowProc proc) {
  if (!proc) return nullptr;
  // Used slots have no gaps, so the first null one proves that `proc` is not registered yet, and
  // it is claimed at once. With two procedures stored, a third gets slot 2, and asking again for
  // the first returns slot 0.
  for (int i = 0; i < kSlots; ++i) {
    if (slotProcs[i] == proc) return AllTrampolines::table[i];
    if (!slotProcs[i]) {
      slotProcs[i] = proc;
      return AllTrampolines::table[i];
    }
  }
  return nullptr;
}

}  // namespace win32

using win32::hwnd;

ModuleHandle getModuleHandle() { return reinterpret_cast<ModuleHandle>(GetModuleHandleA(nullptr)); }

std::uint16_t registerClass(std::uint32_t style, WindowProc proc, ModuleHandle instance, const std::string& className) {
  WNDCLASSA wc = {};
  wc.style = style;
  wc.lpfnWndProc = win32::nativeProc(proc);
  wc.hInstance = reinterpret_cast<HINSTANCE>(instance);
  wc.lpszClassName = className.c_str();
  // No trampoline means a null `proc` or 16 other procedures already registered; the class is then
  // not registered at all.
  if (!wc.lpfnWndProc) return 0;
  return RegisterClassA(&wc);
}

WindowHandle createWindowEx(std::uint32_t exStyle, const std::string& className, const std::string& title,
                            std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,
                            ModuleHandle instance) {
  return reinterpret_cast<WindowHandle>(CreateWindowExA(exStyle, className.c_str(), title.c_str(), style, x, y, width,
                                                        height, hwnd(parent), nullptr,
                                                        reinterpret_cast<HINSTANCE>(instance), nullptr));
}

std::intptr_t defWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return DefWindowProcA(hwnd(window), message, wParam, lParam);
}

bool setWindowProc(WindowHandle window, WindowProc proc) {
  WNDPROC native = win32::nativeProc(proc);
  if (!native) return false;
  // SetWindowLongA returns the previous value, and zero can be either that value or a failure. It
  // does not clear the last error on success, so clearing it here lets the next test tell the two
  // apart.
  SetLastError(0);
  // The cast to LONG keeps the whole address only where pointers are 32 bits wide.
  LONG previous = SetWindowLongA(hwnd(window), GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(native)));
  return previous != 0 || GetLastError() == 0;
}

bool destroyWindow(WindowHandle window) { return DestroyWindow(hwnd(window)) != 0; }
// The result tells whether the window was visible before the call, not whether the call succeeded.
bool showWindow(WindowHandle window, int command) { return ShowWindow(hwnd(window), command) != 0; }
bool setWindowText(WindowHandle window, const std::string& text) { return SetWindowTextA(hwnd(window), text.c_str()) != 0; }
bool setForegroundWindow(WindowHandle window) { return SetForegroundWindow(hwnd(window)) != 0; }
WindowHandle setActiveWindow(WindowHandle window) {
  return reinterpret_cast<WindowHandle>(SetActiveWindow(hwnd(window)));
}
bool invalidateRect(WindowHandle window, bool erase) { return InvalidateRect(hwnd(window), nullptr, erase) != 0; }

namespace {
void fromNative(const RECT& r, Rect* out) {
  out->left = r.left;
  out->top = r.top;
  out->right = r.right;
  out->bottom = r.bottom;
}
}  // namespace

bool getClientRect(WindowHandle window, Rect* out) {
  RECT r;
  if (!GetClientRect(hwnd(window), &r)) return false;
  fromNative(r, out);
  return true;
}

bool getWorkArea(Rect* out) {
  RECT r;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0)) return false;
  fromNative(r, out);
  return true;
}

int getSystemMetrics(int index) { return GetSystemMetrics(index); }

static_assert(sizeof(PAINTSTRUCT) <= sizeof(PaintSession::native), "PAINTSTRUCT must fit");

// The system's paint data is written straight into the session's bytes, so the same session must
// go to endPaint for the same window.
Handle beginPaint(WindowHandle window, PaintSession* session) {
  auto* ps = reinterpret_cast<PAINTSTRUCT*>(session->native);
  session->dc = reinterpret_cast<Handle>(BeginPaint(hwnd(window), ps));
  return session->dc;
}

void endPaint(WindowHandle window, const PaintSession& session) {
  EndPaint(hwnd(window), reinterpret_cast<const PAINTSTRUCT*>(session.native));
}

}  // namespace plat
