#include "ui/wait_cursor.h"

#include <cstdint>

#include "platform/dialogs.h"

namespace {
std::int32_t waitCursorDepth = 0;
}

void ShowWaitCursor() {
  ++waitCursorDepth;
  plat::setWaitCursor(true);
}

void EndWaitCursor() {
  if (waitCursorDepth > 0) --waitCursorDepth;
  // No cursor at all: the window's own returns with the next mouse move.
  if (waitCursorDepth == 0) plat::setWaitCursor(false);
}
