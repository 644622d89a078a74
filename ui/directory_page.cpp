// The folder page and the system's folder browser behind its Browse button.
#include "archive/settings.h"
#include "platform/dialogs.h"
#include "resources/dialog_ids.h"
#include "run/options.h"
#include "ui/background_window.h"
#include "ui/install_dir.h"
#include "ui/page_command.h"
#include "ui/page_picture.h"
#include "ui/pages.h"

namespace {

constexpr int kMaxFolderLength = 259;  // MAX_PATH without its terminator

std::intptr_t directoryProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message == plat::kWmInitDialog) {
    CentrePage(page);
    plat::setDlgItemText(page, IDC_PROMPT, LanguageString(11));
    plat::setDlgItemText(page, IDC_FOLDER, installDir);
    plat::limitDlgItemText(page, IDC_FOLDER, kMaxFolderLength);
    plat::setDlgItemText(page, IDC_NEXT, LanguageString(48));
    plat::setDlgItemText(page, IDC_CANCEL, LanguageString(49));
    plat::setDlgItemText(page, IDC_BROWSE, LanguageString(52));
    plat::setWindowText(page, LanguageString(24));
    AttachPagePicture(page);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  switch (PageCommand(wParam)) {
    case IDC_NEXT:
      installDir = plat::getDlgItemText(page, IDC_FOLDER);
      plat::endDialog(page, 1);
      break;
    case IDC_CANCEL:
      plat::endDialog(page, 0);
      break;
    case IDC_BROWSE: {
      std::string folder = plat::getDlgItemText(page, IDC_FOLDER);
      const unsigned flags = settings.ProductFlags.word2Has(kWord2LocalFoldersOnly) ? kBrowseLocalOnly : kBrowseNoRoot;
      if (BrowseForFolder(page, folder, LanguageString(11), flags)) plat::setDlgItemText(page, IDC_FOLDER, folder);
      break;
    }
  }
  return 1;
}

}  // namespace

// Any result but 1, a dialog that could not be created included, counts as Cancel, and
// runDirectoryLoop then ends the run.
bool RunDirectoryPage() { return plat::dialogBoxParam(DLG_CHOOSEDIR, backgroundWindow, directoryProc, 0) == 1; }

// Without kBrowseEditBox, kBrowseLocalOnly gives 0x1 | 0x40 = 0x41; leaving it out adds network
// shares, 0x8041.
std::uint32_t BrowseInfoFlags(unsigned flags) {
  const std::uint32_t kReturnOnlyFsDirs = 0x1, kEditBox = 0x10, kNewDialogStyle = 0x40, kShareable = 0x8000;
  std::uint32_t bif = kReturnOnlyFsDirs | kNewDialogStyle;
  if ((flags & kBrowseLocalOnly) == 0) bif |= kShareable;
  if (flags & kBrowseEditBox) bif |= kEditBox;
  return bif;
}

bool BrowseForFolder(plat::WindowHandle owner, std::string& text, const std::string& title, unsigned flags) {
  // kBrowseNoRoot has no bit in the dialog flags, so it travels inverted as an argument of its
  // own.
  return plat::browseForFolder(owner, (flags & kBrowseNoRoot) == 0, BrowseInfoFlags(flags), title, text);
}
