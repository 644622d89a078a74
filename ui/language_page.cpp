// The language page. Its own texts follow the selection, so the user sees
// each language's words while moving through the list.
#include "archive/settings.h"
#include "platform/dialogs.h"
#include "resources/dialog_ids.h"
#include "ui/background_window.h"
#include "ui/page_command.h"
#include "ui/page_picture.h"
#include "ui/pages.h"

namespace {

// The user's language as the list names it: "Deutsch (Deutschland)" is
// looked up as "Deutsch".
std::string userLanguagePrefix() {
  std::string name = plat::userNativeLanguageName();
  const std::string::size_type bracket = name.find('(');
  if (bracket != std::string::npos) name.erase(bracket);
  // Cutting "Deutsch (Deutschland)" at the bracket leaves "Deutsch " with its space, which would
  // otherwise be part of the text looked up in the list.
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\n' || name.back() == '\t'))
    name.pop_back();
  return name;
}

int languageCount() { return static_cast<int>(settings.Languages.LanguageNames.size()); }

// LanguageString looks texts up under settings.Languages.currentLanguage, so the new index must be
// stored before this is called, or the page would keep the previous language's words.
void applyLanguageTexts(plat::WindowHandle page) {
  if (!settings.ProductFlags.word2Has(kWord2KeepTitleOnLanguageChoice))
    SetBackgroundFallbackTitle(LanguageString(0));
  else if (backgroundWindow)  // a null window would repaint the whole screen
    plat::invalidateRect(backgroundWindow, true);
  plat::setDlgItemText(page, IDC_PROMPT, LanguageString(82));
  plat::setDlgItemText(page, IDC_NEXT, LanguageString(48));
  plat::setDlgItemText(page, IDC_CANCEL, LanguageString(49));
}

std::intptr_t languageProc(plat::WindowHandle page, std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  std::int32_t& current = settings.Languages.currentLanguage;
  if (message == plat::kWmInitDialog) {
    for (const std::string& name : settings.Languages.LanguageNames) plat::listAddString(page, IDC_LANGUAGES, name);
    if (plat::listSelectString(page, IDC_LANGUAGES, userLanguagePrefix()) < 0 &&
        plat::listSelectString(page, IDC_LANGUAGES, "English") < 0)
      plat::listSetCurSel(page, IDC_LANGUAGES, 0);
    current = plat::listGetCurSel(page, IDC_LANGUAGES);
    applyLanguageTexts(page);
    CentrePage(page);
    AttachPagePicture(page);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  const int id = PageCommand(wParam), code = static_cast<int>((wParam >> 16) & 0xFFFF);
  if (id == IDC_LANGUAGES && code == plat::kLbnSelChange) {
    current = plat::listGetCurSel(page, IDC_LANGUAGES);
    if (current >= 0 && current < languageCount()) applyLanguageTexts(page);
  } else if ((id == IDC_LANGUAGES && code == plat::kLbnDblClk) || id == IDC_NEXT) {
    const int chosen = plat::listGetCurSel(page, IDC_LANGUAGES);
    current = chosen < 0 ? 0 : chosen >= languageCount() ? languageCount() - 1 : chosen;
    plat::endDialog(page, IDC_NEXT);
  } else if (id == IDC_CANCEL) {
    plat::endDialog(page, IDC_CANCEL);
  }
  return 1;
}

}  // namespace

bool RunLanguagePage() {
  return plat::dialogBoxParam(DLG_LANGUAGE, backgroundWindow, languageProc, 0) == IDC_NEXT;
}
