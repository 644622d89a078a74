// placeholder until the wizard pages land
#include "ui/pages.h"

#include "archive/settings.h"
#include "driver/placeholders.h"
#include "platform/ui.h"

bool openAtExit = false;
bool runAtExit = false;
bool viewLogAtExit = false;

// Expands a copy, so the stored text keeps its placeholders and they are replaced anew on each
// call.
std::string LanguageString(int n) {
  const std::string* entry = languageEntry(settings.Languages, n);
  if (entry == nullptr) return std::string();
  std::string text = *entry;
  ReplacePlaceholders(text);
  return text;
}

// The four pages below report at once that the user went on, so a caller continues without showing
// anything.
bool RunLanguagePage() { return true; }
bool RunGreetingPage(const std::string&) { return true; }
bool RunPasswordPage() { return true; }
bool RunTextPage(TextPageKind, const std::string&) { return true; }
void RunSummaryPage() {}

// The box has no owner window. An answer other than Yes counts as No.
bool AskYesNo(const std::string& text, const std::string& caption) {
  return plat::messageBox(0, text, caption, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}
bool AskOkCancel(const std::string& text, const std::string& caption) {
  return plat::messageBox(0, text, caption, plat::kMbOkCancel | plat::kMbIconQuestion) == plat::kIdOk;
}

void CloseListedWindows(int) {}
