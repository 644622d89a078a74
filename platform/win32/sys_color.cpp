// System display colours (user32).
#include "platform/ui.h"
#include "platform/win32/win.h"

namespace plat {

std::uint32_t getSysColor(int index) { return GetSysColor(index); }

}  // namespace plat
