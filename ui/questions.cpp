// Question boxes. The system's buttons speak the system's language, so a
// one-shot hook renames them to the chosen language's words just before the
// box appears.
#include "ui/questions.h"

#include "platform/dialogs.h"
#include "platform/ui.h"
#include "run/end_process.h"
#include "ui/background_window.h"
#include "ui/language_string.h"
#include "ui/progress.h"

namespace {

int ask(const std::string& text, const std::string& caption, std::uint32_t buttons) {
  plat::setMessageBoxButtonTexts(LanguageString(79), LanguageString(80), LanguageString(49));
  return plat::messageBox(QuestionOwner(), text, caption, plat::kMbIconQuestion | buttons);
}

}  // namespace

plat::WindowHandle QuestionOwner() { return progressWindow != 0 ? progressWindow : backgroundWindow; }

bool AskYesNo(const std::string& text, const std::string& caption) {
  return ask(text, caption, plat::kMbYesNo) == plat::kIdYes;
}

bool AskOkCancel(const std::string& text, const std::string& caption) {
  return ask(text, caption, plat::kMbOkCancel) == plat::kIdOk;
}

void ConfirmCancel() {
  if (AskYesNo(LanguageString(28), LanguageString(20))) endProcessCancelled();
}
