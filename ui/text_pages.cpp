// License and readme pages: one page per text, the same code for both
// kinds with their own templates and strings.
#include "archive/settings.h"
#include "platform/dialogs.h"
#include "resources/dialog_ids.h"
#include "ui/background_window.h"
#include "ui/page_command.h"
#include "ui/page_picture.h"
#include "ui/pages.h"
#include "ui/run_placeholders.h"

namespace {

// What differs between the two kinds of page: the templates, the flag that selects the second one,
// and the numbers of the language strings.
struct TextPageStyle {
  const char* templateName;
  const char* secondTemplate;
  std::uint32_t secondTemplateFlag;  // flag word 2
  int firstText, title, next, cancel, prompt;
};

const TextPageStyle& styleOf(TextPageKind kind) {
  static const TextPageStyle kStyles[] = {
      {DLG_LICENSE, DLG_LICENSE2, kWord2LicenseSecondTemplate, 63, 44, 45, 46, 47},
      {DLG_README, DLG_README2, kWord2ReadmeSecondTemplate, 64, 50, 48, 49, 51},
  };
  // The row order in kStyles must match this: the license row first, the readme row second.
  return kStyles[kind == TextPageKind::License ? 0 : 1];
}

// Carries the page's data into the dialog procedure. Both pointers are borrowed from RunTextPage,
// whose variables outlive the page because dialogBoxParam returns only after it has closed.
struct TextPageRun {
  const TextPageStyle* style;
  const std::string* text;
};

std::intptr_t textPageProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t param) {
  if (message == plat::kWmInitDialog) {
    const TextPageRun& run = *reinterpret_cast<const TextPageRun*>(param);
    CentrePage(page);
    plat::setDlgItemText(page, IDC_TEXT, *run.text);
    plat::setDlgItemText(page, IDC_NEXT, LanguageString(run.style->next));
    plat::setDlgItemText(page, IDC_CANCEL, LanguageString(run.style->cancel));
    plat::setDlgItemText(page, IDC_PROMPT, LanguageString(run.style->prompt));
    plat::setWindowText(page, LanguageString(run.style->title));
    AttachPagePicture(page);
    // The dialog manager selects the whole text of the edit it gives the
    // first focus (the license text): shown all highlighted, it reads as if
    // something had been chosen. Posted, so that it comes after that.
    plat::postMessage(plat::getDlgItem(page, IDC_TEXT), plat::kEmSetSel, 0, 0);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  const int id = PageCommand(wParam);
  if (id == IDC_NEXT || id == IDC_CANCEL) plat::endDialog(page, id);
  return 1;
}

}  // namespace

bool RunTextPage(TextPageKind kind, const std::string& entry) {
  const TextPageStyle& style = styleOf(kind);
  // The placeholders are replaced in a copy, so the caller's text stays as it was.
  std::string text = entry;
  ReplacePlaceholders(text);
  const TextPageRun run{&style, &text};
  const char* name = settings.ProductFlags.word2Has(style.secondTemplateFlag) ? style.secondTemplate : style.templateName;
  return plat::dialogBoxParam(name, backgroundWindow, textPageProc, reinterpret_cast<std::intptr_t>(&run)) ==
         IDC_NEXT;
}
