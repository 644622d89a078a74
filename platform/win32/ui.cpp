// Message boxes (user32).
#include "platform/ui.h"
#include "platform/win32/win.h"

namespace plat {

// Shows a modal message box and returns the button chosen, or 0 if it cannot be shown.
int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, std::uint32_t style) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

}  // namespace plat
