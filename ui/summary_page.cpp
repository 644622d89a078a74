// The summary page: the completion text and the three finish choices that
// the end of the installation acts on.
#include "archive/settings.h"
#include "platform/dialogs.h"
#include "report/install_log.h"
#include "resources/dialog_ids.h"
#include "ui/background_window.h"
#include "ui/page_picture.h"
#include "ui/pages.h"

// Set only when the page is closed with its button; otherwise all three stay false.
bool openAtExit = false;
bool runAtExit = false;
bool viewLogAtExit = false;

namespace {

void offerChoice(plat::WindowHandle page, int id, bool offered, int text, bool checked) {
  if (offered) plat::setDlgItemText(page, id, LanguageString(text));
  // A choice that is not offered is hidden and also unchecked, so reading the buttons at the end
  // gives false for it without asking again whether it was offered.
  plat::checkDlgButton(page, id, offered && checked);
  plat::showDlgItem(page, id, offered);
}

std::intptr_t summaryProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message == plat::kWmInitDialog) {
    const ProductFlags& flags = settings.ProductFlags;
    CentrePage(page);
    plat::setWindowText(page, LanguageString(43));
    plat::setDlgItemText(page, IDC_PROMPT, LanguageString(42));
    offerChoice(page, IDC_OPEN, !settings.FinishOpenTarget.empty(), 83, true);
    offerChoice(page, IDC_RUN, !settings.FinishRunCommand.empty(), 84, true);
    // The log is offered only if its flag is set and there is reason for a log: one is always
    // written, or errorText holds something. Unlike the other two, it starts unchecked.
    offerChoice(page, IDC_VIEWLOG,
                flags.word2Has(kWord2OfferShowLog) && (flags.word1Has(kWord1AlwaysWriteLog) || !errorText.empty()), 85,
                false);
    AttachPagePicture(page);
    return 1;
  }
  // Only OK ends the page. Esc and the close box (IDCANCEL) leave it open:
  // there is no Cancel to stand for, and the ticks must not be taken or
  // dropped without the user's OK.
  if (message == plat::kWmCommand && (wParam & 0xFFFF) == IDC_NEXT) {
    // The boxes are read before the dialog is ended, while their controls still exist.
    openAtExit = plat::dlgButtonState(page, IDC_OPEN) == 1;
    runAtExit = plat::dlgButtonState(page, IDC_RUN) == 1;
    viewLogAtExit = plat::dlgButtonState(page, IDC_VIEWLOG) == 1;
    plat::endDialog(page, 1);
    return 1;
  }
  return 0;
}

}  // namespace

// The dialog's result is ignored, since the choices come back through the three variables above.
void RunSummaryPage() { plat::dialogBoxParam(DLG_SUMMARY, backgroundWindow, summaryProc, 0); }
