// The command behind a page's WM_COMMAND.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "resources/dialog_ids.h"

// The dialog manager turns Esc and the close box into IDCANCEL, an id no
// control of the templates carries; the pages' Cancel button has its own
// id. A page with a Cancel button reads its commands through this, so that
// leaving the page by keyboard or close box is exactly its Cancel. (A page
// without one, the summary, reads the plain id: there both do nothing.)
inline int PageCommand(std::uintptr_t wParam) {
  const int id = static_cast<int>(wParam & 0xFFFF);
  return id == plat::kIdCancel ? IDC_CANCEL : id;
}
