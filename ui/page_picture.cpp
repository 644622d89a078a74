// The side picture of the wizard pages.
#include "ui/page_picture.h"

#include "platform/gdi.h"
#include "platform/ui.h"

// One picture shared by the pages. A width of 0 or less means not loaded yet, so a later page
// tries the load again.
DibImage pagePicture;

void AttachPagePicture(std::uintptr_t dialog) {
  if (pagePicture.width <= 0) pagePicture.LoadFromResource(kPagePictureResource);
  plat::WindowHandle control = plat::getDlgItem(dialog, kPagePictureControl);
  if (control) plat::setWindowProc(control, PagePictureProc);
}

std::intptr_t PagePictureProc(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
  if (message != plat::kWmPaint) return plat::defWindowProc(window, message, wParam, lParam);
  plat::PaintSession session;
  if (plat::beginPaint(window, &session)) {
    plat::Rect r;
    if (plat::getClientRect(window, &r)) {
      plat::setStretchBltMode(session.dc, plat::kHalftone);
      // Windows requires the brush origin to be set again after switching to halftone stretching,
      // or the brush pattern can be misaligned.
      plat::setBrushOrgEx(session.dc, 0, 0);
      // The client rectangle excludes its right and bottom edges while InclusiveRect counts them:
      // a control 100 pixels wide is drawn from 0 to 99.
      pagePicture.Draw(session.dc, InclusiveRect{r.left, r.top, r.right - 1, r.bottom - 1}, plat::kSrcCopy);
    }
    plat::endPaint(window, session);
  }
  return 0;
}
