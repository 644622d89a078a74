// Finding and driving other windows: EnumWindows, FindWindowExA and friends.
#include <windows.h>

#include "platform/ui.h"

namespace plat {

namespace {

// Finds windows of any process, reads their text, class and owning process, and sends them
// messages. Handles cross the interface as plain casts, so 0 means no window in both directions.
// Both enumerators share one callback, which appends to a vector whose address travels in the
// LPARAM.
HWND toHwnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }
WindowHandle fromHwnd(HWND w) { return reinterpret_cast<WindowHandle>(w); }

// Returning TRUE keeps the enumeration going. The list is a local of the caller, still alive
// because enumeration finishes before the call returns.
BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(fromHwnd(window));
  return TRUE;
}

}  // namespace

std::vector<WindowHandle> enumWindows() {
  std::vector<WindowHandle> found;
  EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Descendants at every depth are included, not just direct children.
std::vector<WindowHandle> enumChildWindows(WindowHandle parent) {
  std::vector<WindowHandle> found;
  EnumChildWindows(toHwnd(parent), collectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// An empty class name or title matches any. Passing the last window found as childAfter continues
// the search behind it; only direct children of parent are searched.
WindowHandle findWindowEx(WindowHandle parent, WindowHandle childAfter, const std::string& className,
                          const std::string& title) {
  return fromHwnd(FindWindowExA(toHwnd(parent), toHwnd(childAfter), className.empty() ? nullptr : className.c_str(),
                                title.empty() ? nullptr : title.c_str()));
}

std::string getWindowText(WindowHandle window) {
  int length = GetWindowTextLengthA(toHwnd(window));
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(toHwnd(window), &text[0], length + 1);
  // The reported length may exceed the real one, so the text is cut to what was copied.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string getClassName(WindowHandle window) {
  char name[256];
  int got = GetClassNameA(toHwnd(window), name, sizeof name);
  return std::string(name, got > 0 ? static_cast<size_t>(got) : 0);
}

WindowHandle getDlgItem(WindowHandle dialog, int id) { return fromHwnd(GetDlgItem(toHwnd(dialog), id)); }

int getDlgCtrlId(WindowHandle window) { return GetDlgCtrlID(toHwnd(window)); }

// Thread 0 means the foreground thread. The call fails unless cbSize is set.
WindowHandle getFocusedWindow(std::uint32_t threadId) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(threadId, &info) ? fromHwnd(info.hwndFocus) : 0;
}

bool isWindowVisible(WindowHandle window) { return IsWindowVisible(toHwnd(window)) != FALSE; }

std::uint32_t getWindowThreadProcessId(WindowHandle window, std::uint32_t* processId) {
  DWORD pid = 0;
  DWORD thread = GetWindowThreadProcessId(toHwnd(window), &pid);
  if (processId) *processId = pid;
  return thread;
}

// Waits until the window has handled the message, so a window that hangs blocks the caller.
std::intptr_t sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return SendMessageA(toHwnd(window), message, wParam, lParam);
}

// Only queues the message and returns, so true does not mean it was handled.
bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return PostMessageA(toHwnd(window), message, wParam, lParam) != FALSE;
}

std::uint32_t getCurrentProcessId() { return GetCurrentProcessId(); }

}  // namespace plat
