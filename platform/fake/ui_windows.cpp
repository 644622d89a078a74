// In-memory window list for the window-finding calls. Nothing is drawn;
// messages are only recorded, so tests can check what would have been sent.
#include "platform/fake/fake_windows.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

// Keeps the fake windows in one flat list, in the order they were added, and answers the window
// calls by searching it. The tree exists only through each window's parent handle, with 0 for
// top-level windows; childrenOf reads one level of it and the enumerating and finding calls build
// on that. Sent and posted messages go to one shared list and reach no window. The state lasts as
// long as the process, so clearWindows is needed for an empty start.
struct WindowState {
  std::vector<fake::FakeWindow> windows;
  std::vector<fake::WindowMessage> messages;
  // One result for every sendMessage, whatever the window or message.
  std::intptr_t sendResult = 0;
  std::uint32_t currentProcessId = 1000;
  // Starts above 0 because 0 means "no window". clearWindows does not rewind it, so a handle from
  // before a clear does not match a window added later.
  plat::WindowHandle nextHandle = 0x10000;
};

WindowState& state() {
  static WindowState s;
  return s;
}

// The pointer leads into the vector, so it must not be kept across addWindow or clearWindows.
const fake::FakeWindow* findWindow(plat::WindowHandle handle) {
  for (const fake::FakeWindow& w : state().windows)
    if (w.handle == handle && handle != 0) return &w;
  return nullptr;
}

// Folds only A to Z, independent of the locale; other bytes must be equal.
bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Returns handles rather than pointers, in creation order. An unknown parent gives an empty list.
std::vector<plat::WindowHandle> childrenOf(plat::WindowHandle parent) {
  std::vector<plat::WindowHandle> found;
  for (const fake::FakeWindow& w : state().windows)
    if (w.parent == parent) found.push_back(w.handle);
  return found;
}

}  // namespace

namespace fake {

// Any handle set by the caller is overwritten. Add a parent first and put its returned handle into
// its children; the first two windows get 0x10000 and 0x10004.
plat::WindowHandle addWindow(FakeWindow window) {
  window.handle = state().nextHandle;
  state().nextHandle += 4;
  state().windows.push_back(window);
  return window.handle;
}

void clearWindows() {
  state().windows.clear();
  state().messages.clear();
  state().sendResult = 0;
}

const std::vector<WindowMessage>& windowMessages() { return state().messages; }
void setSendMessageResult(std::intptr_t result) { state().sendResult = result; }
void setCurrentProcessId(std::uint32_t id) { state().currentProcessId = id; }

}  // namespace fake

namespace plat {

std::vector<WindowHandle> enumWindows() { return childrenOf(0); }

std::vector<WindowHandle> enumChildWindows(WindowHandle parent) {
  // Like EnumChildWindows, descendants of every depth, each after its parent.
  std::vector<WindowHandle> found;
  // If A holds B and C, and B holds D, the result for A is B, D, C. The recursion ends only
  // because parent links form no cycle.
  for (WindowHandle child : childrenOf(parent)) {
    found.push_back(child);
    std::vector<WindowHandle> below = enumChildWindows(child);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

WindowHandle findWindowEx(WindowHandle parent, WindowHandle childAfter, const std::string& className,
                          const std::string& title) {
  std::vector<WindowHandle> candidates = childrenOf(parent);
  // Skips up to and including childAfter, so passing the previous result walks through all
  // matches. If childAfter is not a direct child of parent, the search never starts and the result
  // is 0.
  bool started = childAfter == 0;
  for (WindowHandle h : candidates) {
    if (!started) {
      started = h == childAfter;
      continue;
    }
    const fake::FakeWindow* w = findWindow(h);
    // An empty class or title matches anything. Class names ignore letter case, titles do not.
    if ((className.empty() || sameText(w->className, className)) && (title.empty() || w->text == title)) return h;
  }
  return 0;
}

std::string getWindowText(WindowHandle window) {
  const fake::FakeWindow* w = findWindow(window);
  return w ? w->text : std::string();
}

std::string getClassName(WindowHandle window) {
  const fake::FakeWindow* w = findWindow(window);
  return w ? w->className : std::string();
}

WindowHandle getDlgItem(WindowHandle dialog, int id) {
  // Looks at direct children only; with duplicate ids the window added first wins. The lookup
  // cannot be null, as the handles were just read from the same list.
  for (WindowHandle h : childrenOf(dialog))
    if (findWindow(h)->controlId == id) return h;
  return 0;
}

int getDlgCtrlId(WindowHandle window) {
  const fake::FakeWindow* w = findWindow(window);
  return w ? w->controlId : 0;
}

bool isWindowVisible(WindowHandle window) {
  const fake::FakeWindow* w = findWindow(window);
  return w && w->visible;
}

std::uint32_t getWindowThreadProcessId(WindowHandle window, std::uint32_t* processId) {
  const fake::FakeWindow* w = findWindow(window);
  if (processId) *processId = w ? w->processId : 0;
  // getFocusedWindow relies on the same rule, process id plus one, so both must change together:
  // process 1000 has thread 1001.
  return w ? w->processId + 1 : 0;  // one thread per process
}

WindowHandle getFocusedWindow(std::uint32_t threadId) {
  for (const fake::FakeWindow& w : state().windows)
    if (w.focused && w.processId + 1 == threadId) return w.handle;
  return 0;
}

std::intptr_t sendMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // Recorded even when the handle is unknown, unlike in postMessage. The last field tells sent
  // (false) from posted (true).
  state().messages.push_back({window, message, wParam, lParam, false});
  return state().sendResult;
}

bool postMessage(WindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  // Checked before recording, so a failed post leaves no message behind.
  if (!findWindow(window)) {
    setLastError(kErrorInvalidWindowHandle);
    return false;
  }
  state().messages.push_back({window, message, wParam, lParam, true});
  return true;
}

std::uint32_t getCurrentProcessId() { return state().currentProcessId; }

}  // namespace plat
