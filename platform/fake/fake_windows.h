// Control API of the fake's window list: tests add the windows that
// "exist" and read back the messages that code above the platform layer
// sent or posted to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fake {

struct FakeWindow {
  plat::WindowHandle handle = 0;
  plat::WindowHandle parent = 0;  // 0 for a top-level window
  std::string className;
  std::string text;
  std::uint32_t processId = 0;
  int controlId = 0;
  bool visible = true;
  bool focused = false;  // has the keyboard focus of its process's thread
};

struct WindowMessage {
  plat::WindowHandle window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  bool posted = false;  // PostMessage rather than SendMessage
};

// Adds a window (its handle is assigned and returned); children follow
// their parent in creation order, as Windows enumerates them.
plat::WindowHandle addWindow(FakeWindow window);
void clearWindows();  // also forgets the recorded messages
const std::vector<WindowMessage>& windowMessages();
// What sendMessage returns for the next messages (default 0).
void setSendMessageResult(std::intptr_t result);
// The process id the fake reports as its own.
void setCurrentProcessId(std::uint32_t id);

}  // namespace fake
