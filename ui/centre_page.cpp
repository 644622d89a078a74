/*
 * Moves a page to the place CentredPlace works out from its size and the primary screen's; a
 * minimised page is measured by its normal rectangle.
 */
#include "platform/dialogs.h"
#include "ui/pages.h"
#include "ui/placement.h"

void CentrePage(plat::WindowHandle page) {
  plat::Rect frame;
  if (!(plat::isIconic(page) ? plat::getNormalRect(page, &frame) : plat::getWindowRect(page, &frame))) return;
  const WindowPlace place =
      CentredPlace(frame.right - frame.left, frame.bottom - frame.top, plat::getSystemMetrics(plat::kSmCxScreen),
                   plat::getSystemMetrics(plat::kSmCyScreen));
  plat::moveWindow(page, place.x, place.y, place.width, place.height, true);
}
