// System display colours of the fake machine: the classic scheme's window
// text (8, black) and window background (5, white); other elements grey.
#include "platform/ui.h"

namespace plat {

std::uint32_t getSysColor(int index) {
  switch (index) {
    case 5:
      return 0xFFFFFF;
    case 8:
      return 0x000000;
    default:
      return 0xC0C0C0;
  }
}

}  // namespace plat
