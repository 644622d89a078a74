// User interface (user32, gdi32).
#pragma once

#include "platform/types.h"

namespace plat {

// MessageBoxA style and result values.
enum : std::uint32_t {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
  kMbSystemModal = 0x1000,
  kMbTaskModal = 0x2000,
  kMbSetForeground = 0x10000,
  kMbTopmost = 0x40000,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style);

}  // namespace plat

// Finding and driving other windows (user32): what closing listed
// applications and the test tools need. Enumerations return the handles
// instead of taking a callback, so callers need no Windows callback types.
namespace plat {

std::vector<WindowHandle> enumWindows();                       // EnumWindows: top-level windows
std::vector<WindowHandle> enumChildWindows(WindowHandle parent);  // EnumChildWindows
// FindWindowExA; an empty class or title matches any.
WindowHandle findWindowEx(WindowHandle parent, WindowHandle childAfter, const std::string& className,
                          const std::string& title);
std::string getWindowText(WindowHandle window);  // GetWindowTextA
std::string getClassName(WindowHandle window);   // GetClassNameA
WindowHandle getDlgItem(WindowHandle dialog, int id);
int getDlgCtrlId(WindowHandle window);
bool isWindowVisible(WindowHandle window);
// GetWindowThreadProcessId: the thread id; *processId (when given) the process id.
std::uint32_t getWindowThreadProcessId(WindowHandle window, std::uint32_t* processId);
std::intptr_t sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
std::uint32_t getCurrentProcessId();
// GetGUIThreadInfo: the window with the keyboard focus in the thread
// `threadId` (of any process); 0 when none has it or the thread is unknown.
WindowHandle getFocusedWindow(std::uint32_t threadId);

// Window messages used with the calls above.
enum : std::uint32_t {
  kWmClose = 0x0010,
  kWmKeyDown = 0x0100,
  kWmKeyUp = 0x0101,
  kWmCommand = 0x0111,
  kBmClick = 0x00F5,
  kEmSetSel = 0x00B1,
};
enum : std::uint32_t { kVkTab = 0x09, kVkEscape = 0x1B, kVkSpace = 0x20 };
enum : int { kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5 };
enum : std::uint32_t { kErrorInvalidWindowHandle = 1400 };

// Font resources (gdi32) and the broadcast that announces them.
int addFontResource(const std::string& file);     // AddFontResourceA: fonts added, 0 on failure
bool removeFontResource(const std::string& file);  // RemoveFontResourceA
constexpr WindowHandle kHwndBroadcast = 0xFFFF;
enum : std::uint32_t { kWmFontChange = 0x001D };

// GetSysColor: the colour (0x00BBGGRR) of a system display element.
std::uint32_t getSysColor(int index);

}  // namespace plat
