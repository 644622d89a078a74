#include "platform/dialogs.h"
#include "resources/dialog_ids.h"
#include "ui/background_window.h"
#include "ui/page_command.h"
#include "ui/page_picture.h"
#include "ui/pages.h"

namespace {

std::intptr_t greetingProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t text) {
  if (message == plat::kWmInitDialog) {
    CentrePage(page);
    plat::setWindowText(page, LanguageString(65));
    plat::setDlgItemText(page, IDC_PROMPT, *reinterpret_cast<const std::string*>(text));
    plat::setDlgItemText(page, IDC_NEXT, LanguageString(48));
    plat::setDlgItemText(page, IDC_CANCEL, LanguageString(49));
    AttachPagePicture(page);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  const int id = PageCommand(wParam);
  if (id == IDC_NEXT) plat::endDialog(page, 1);
  if (id == IDC_CANCEL) plat::endDialog(page, 0);
  return 1;
}

}  // namespace

bool RunGreetingPage(const std::string& text) {
  return plat::dialogBoxParam(DLG_GREETING, backgroundWindow, greetingProc,
                              reinterpret_cast<std::intptr_t>(&text)) == 1;
}
