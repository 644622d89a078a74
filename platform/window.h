// Windows of our own (user32): window classes, window procedures, showing,
// painting and the screen's geometry. Drawing itself is platform/gdi.h.
//
// Window procedures are plain functions of the portable type `WindowProc`
// (dialog procedures use the same type); the win32 backend gives each one a
// native callback of the right calling convention
// (platform/win32/window_procs.h), so code above this layer never sees a
// Windows callback type.
#pragma once

#include "platform/types.h"

namespace plat {

using WindowProc = std::intptr_t (*)(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// A Windows RECT: right and bottom are one past the last pixel.
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Message numbers.
enum : std::uint32_t {
  kWmDestroy = 0x0002,
  kWmPaint = 0x000F,
  kWmEraseBkgnd = 0x0014,
  kWmInitDialog = 0x0110,
};
// Class styles, window styles, ShowWindow commands.
enum : std::uint32_t {
  kCsVRedraw = 0x1,
  kCsHRedraw = 0x2,
  kWsPopup = 0x80000000u,
};
enum : int { kSwHide = 0, kSwShowNormal = 1, kSwShowMaximized = 3, kSwShow = 5, kSwMinimize = 6, kSwRestore = 9 };

ModuleHandle getModuleHandle();  // GetModuleHandleA(NULL): the running program

// RegisterClassA with no icon, cursor, brush or menu; 0 on failure.
std::uint16_t registerClass(std::uint32_t style, WindowProc proc, ModuleHandle instance, const std::string& className);
WindowHandle createWindowEx(std::uint32_t exStyle, const std::string& className, const std::string& title,
                            std::uint32_t style, int x, int y, int width, int height, WindowHandle parent,
                            ModuleHandle instance);
std::intptr_t defWindowProc(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// SetWindowLongA(window, GWL_WNDPROC, proc); false on failure.
bool setWindowProc(WindowHandle window, WindowProc proc);
bool destroyWindow(WindowHandle window);
bool showWindow(WindowHandle window, int command);
bool setWindowText(WindowHandle window, const std::string& text);
bool setForegroundWindow(WindowHandle window);
WindowHandle setActiveWindow(WindowHandle window);
bool invalidateRect(WindowHandle window, bool erase);  // the whole client area
bool getClientRect(WindowHandle window, Rect* out);

// SystemParametersInfoA(SPI_GETWORKAREA).
bool getWorkArea(Rect* out);
enum : int { kSmCxScreen = 0, kSmCyScreen = 1 };
int getSystemMetrics(int index);

// BeginPaint/EndPaint: the device context to paint on, 0 on failure.
struct PaintSession {
  Handle dc = 0;
  alignas(8) std::uint8_t native[96] = {};  // the backend's PAINTSTRUCT, kept for EndPaint
};
Handle beginPaint(WindowHandle window, PaintSession* session);
void endPaint(WindowHandle window, const PaintSession& session);

}  // namespace plat
