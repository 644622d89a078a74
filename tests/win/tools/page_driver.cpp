// Test tool: reads and drives the dialog windows of other processes, for the
// Wine tests of the wizard pages.
//   page_driver list                    one JSON line per visible dialog:
//                                       handle, caption, rectangle, screen
//                                       size, the id of the control with the
//                                       keyboard focus and every child control
//                                       (a button with its check state, an
//                                       edit with its selection)
//   page_driver key <hwnd> tab|space|escape
//                                       presses the key in the dialog (it
//                                       goes to the focused control, where
//                                       the dialog's own loop handles it)
//   page_driver close <hwnd>            clicks the dialog's close box
//   page_driver press <hwnd> <id>       clicks control <id> (WM_COMMAND)
//   page_driver settext <hwnd> <id> <text>
//   page_driver select <hwnd> <id> <index>   selects a list entry as a user
//                                       would (LB_SETCURSEL, LBN_SELCHANGE)
// Handles are hexadecimal, as `list` prints them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dialogs.h"
#include "platform/ui.h"
#include "platform/window.h"

namespace {

void appendJson(std::string* out, const std::string& text) {
  out->push_back('"');
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x80) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);  // bytes as code points: the reader decodes cp1252
      out->append(escape);
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
  out->push_back('"');
}

std::string rectJson(const plat::Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "[%d, %d, %d, %d]", static_cast<int>(r.left), static_cast<int>(r.top),
                static_cast<int>(r.right), static_cast<int>(r.bottom));
  return text;
}

// WM_GETTEXT, which the system carries across processes: GetWindowText of
// another process's edit control gives only its creation text.
std::string controlText(plat::WindowHandle control) {
  const std::uint32_t kWmGetText = 0x000D;
  char buffer[4096] = {};
  plat::sendMessage(control, kWmGetText, sizeof buffer, reinterpret_cast<std::intptr_t>(buffer));
  return buffer;
}

// The window with the keyboard focus in the dialog's thread (another
// process's: GetFocus sees only the caller's own thread).
plat::WindowHandle focusOf(plat::WindowHandle dialog) {
  return plat::getFocusedWindow(plat::getWindowThreadProcessId(dialog, nullptr));
}

struct Key {
  const char* name;
  std::uint32_t virtualKey;
  std::intptr_t scanCode;
};
const Key kKeys[] = {
    {"tab", plat::kVkTab, 0x0F}, {"space", plat::kVkSpace, 0x39}, {"escape", plat::kVkEscape, 0x01}};

// The close box as the window manager's click reaches the window: the
// system command that the default procedure turns into WM_CLOSE.
int clickCloseBox(plat::WindowHandle dialog) {
  const std::uint32_t kWmSysCommand = 0x0112;
  const std::uintptr_t kScClose = 0xF060;
  return plat::postMessage(dialog, kWmSysCommand, kScClose, 0) ? 0 : 1;
}

// A key as the keyboard driver queues it: down then up, posted to the
// focused control, so that the dialog's message loop (IsDialogMessage)
// treats it as it treats a real key: Tab moves along the Tab stops, Space
// presses the focused button.
int pressKey(plat::WindowHandle dialog, const std::string& name) {
  const Key* key = nullptr;
  for (const Key& k : kKeys)
    if (name == k.name) key = &k;
  const plat::WindowHandle focus = focusOf(dialog);
  if (key == nullptr || focus == 0) {
    std::fputs(key ? "page_driver: nothing has the focus\n" : "page_driver: unknown key\n", stderr);
    return 1;
  }
  const std::intptr_t kRepeatOnce = 1, kReleased = static_cast<std::intptr_t>(0xC0000000u);
  const std::intptr_t down = kRepeatOnce | (key->scanCode << 16);
  plat::postMessage(focus, plat::kWmKeyDown, key->virtualKey, down);
  plat::postMessage(focus, plat::kWmKeyUp, key->virtualKey, down | kReleased);
  return 0;
}

int list() {
  const std::uint32_t self = plat::getCurrentProcessId();
  for (plat::WindowHandle w : plat::enumWindows()) {
    if (plat::getClassName(w) != "#32770" || !plat::isWindowVisible(w)) continue;
    std::uint32_t owner = 0;
    plat::getWindowThreadProcessId(w, &owner);
    if (owner == self) continue;
    plat::Rect rect;
    plat::getWindowRect(w, &rect);
    char head[160];
    std::snprintf(head, sizeof head, "{\"handle\": \"%lx\", \"screen\": [%d, %d], \"rect\": %s, \"caption\": ",
                  static_cast<unsigned long>(w), plat::getSystemMetrics(plat::kSmCxScreen),
                  plat::getSystemMetrics(plat::kSmCyScreen), rectJson(rect).c_str());
    std::string line = head;
    appendJson(&line, plat::getWindowText(w));
    const plat::WindowHandle focus = focusOf(w);
    line += ", \"focus\": " + std::to_string(focus ? plat::getDlgCtrlId(focus) : 0);
    line += ", \"controls\": [";
    bool first = true;
    for (plat::WindowHandle child : plat::enumChildWindows(w)) {
      line += first ? "" : ", ";
      first = false;
      line += "{\"id\": " + std::to_string(plat::getDlgCtrlId(child)) + ", \"class\": ";
      appendJson(&line, plat::getClassName(child));
      line += ", \"text\": ";
      appendJson(&line, controlText(child));
      line += std::string(", \"visible\": ") + (plat::isWindowVisible(child) ? "true" : "false");
      const std::string cls = plat::getClassName(child);
      if (cls == "Button" || cls == "BUTTON") {
        const std::uint32_t kBmGetCheck = 0x00F0;
        line += ", \"checked\": " + std::to_string(plat::sendMessage(child, kBmGetCheck, 0, 0));
      }
      if (cls == "Edit" || cls == "EDIT") {
        // EM_GETSEL without pointers answers in its result, which crosses
        // the process boundary: start and end of the selection.
        const std::uint32_t kEmGetSel = 0x00B0;
        const std::uintptr_t range = static_cast<std::uintptr_t>(plat::sendMessage(child, kEmGetSel, 0, 0));
        line += ", \"selection\": [" + std::to_string(range & 0xFFFF) + ", " +
                std::to_string((range >> 16) & 0xFFFF) + "]";
      }
      line += "}";
    }
    line += "]}\n";
    std::fputs(line.c_str(), stdout);
  }
  return 0;
}

plat::WindowHandle handleArg(const char* text) {
  return static_cast<plat::WindowHandle>(std::strtoul(text, nullptr, 16));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "list") return list();
  if (command == "key" && argc == 4) return pressKey(handleArg(argv[2]), argv[3]);
  if (command == "close" && argc == 3) return clickCloseBox(handleArg(argv[2]));
  if (argc < 4) {
    std::fputs(
        "usage: page_driver list | key <hwnd> tab|space|escape | close <hwnd> | press <hwnd> <id> | "
        "settext <hwnd> <id> <text> | select <hwnd> <id> <n>\n",
        stderr);
    return 2;
  }
  const plat::WindowHandle dialog = handleArg(argv[2]);
  const int id = std::atoi(argv[3]);
  const plat::WindowHandle control = plat::getDlgItem(dialog, id);
  if (control == 0) {
    std::fprintf(stderr, "page_driver: no control %d in %s\n", id, argv[2]);
    return 1;
  }
  const std::uintptr_t command16 = static_cast<std::uintptr_t>(id) & 0xFFFF;
  if (command == "press") {
    plat::postMessage(dialog, plat::kWmCommand, command16, static_cast<std::intptr_t>(control));
  } else if (command == "settext" && argc > 4) {
    const std::uint32_t kWmSetText = 0x000C;
    plat::sendMessage(control, kWmSetText, 0, reinterpret_cast<std::intptr_t>(argv[4]));
  } else if (command == "select" && argc > 4) {
    const std::uint32_t kLbSetCurSel = 0x0186;
    plat::sendMessage(control, kLbSetCurSel, static_cast<std::uintptr_t>(std::atoi(argv[4])), 0);
    plat::postMessage(dialog, plat::kWmCommand, command16 | (static_cast<std::uintptr_t>(plat::kLbnSelChange) << 16),
                      static_cast<std::intptr_t>(control));
  } else {
    return 2;
  }
  return 0;
}
