// The password page. OK is only enabled while the typed text is the
// password exactly, so a wrong password never gets a "wrong" message to
// probe with.
#include "archive/settings.h"
#include "platform/dialogs.h"
#include "resources/dialog_ids.h"
#include "ui/background_window.h"
#include "ui/page_command.h"
#include "ui/pages.h"

namespace {

constexpr int kMaxPasswordLength = 64;

std::intptr_t passwordProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message == plat::kWmInitDialog) {
    CentrePage(page);
    plat::setWindowText(page, LanguageString(75));
    plat::setDlgItemText(page, IDC_PROMPT, LanguageString(76));
    plat::setDlgItemText(page, IDC_CANCEL, LanguageString(49));
    plat::enableDlgItem(page, IDC_NEXT, false);
    plat::limitDlgItemText(page, IDC_PASSWORD, kMaxPasswordLength);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  const int id = PageCommand(wParam), code = static_cast<int>((wParam >> 16) & 0xFFFF);
  if (id == IDC_PASSWORD && code == plat::kEnChange)
    plat::enableDlgItem(page, IDC_NEXT, plat::getDlgItemText(page, IDC_PASSWORD) == settings.Password);
  else if (id == IDC_NEXT)
    plat::endDialog(page, 1);
  else if (id == IDC_CANCEL)
    plat::endDialog(page, 0);
  return 1;
}

}  // namespace

bool RunPasswordPage() {
  if (settings.Password.empty()) return true;
  return plat::dialogBoxParam(DLG_PASSWORD, backgroundWindow, passwordProc, 0) == 1;
}
