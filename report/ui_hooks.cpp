// Fallbacks of the user-interface hooks.
#include "report/ui_hooks.h"

#include "platform/ui.h"

// Keeps four hooks that start as null. Three are reached through wrappers that test the pointer on
// each call, so a hook set later takes effect at once. The summary page has no wrapper, so its
// caller must test for null.
std::string (*reportLanguageString)(int number) = nullptr;
std::uintptr_t (*reportOwnerWindow)() = nullptr;
bool (*reportAskYesNo)(const std::string& text, const std::string& caption) = nullptr;
void (*reportRunSummaryPage)() = nullptr;

std::string reportString(int number) { return reportLanguageString ? reportLanguageString(number) : std::string(); }

std::uintptr_t reportOwner() { return reportOwnerWindow ? reportOwnerWindow() : 0; }

bool reportQuestion(const std::string& text, const std::string& caption) {
  if (reportAskYesNo) return reportAskYesNo(text, caption);
  return plat::messageBox(reportOwner(), text, caption, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}

std::string fillPattern(const std::string& pattern, char conversion, const std::string& value) {
  std::string out;
  bool filled = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A percent sign in last place has no partner and is copied as it is; this test also keeps the
    // read of i + 1 in range.
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    char next = pattern[i + 1];
    if (next == '%') {
      out += '%';
    } else if (next == conversion && !filled) {
      out += value;
      filled = true;
    } else {
      out += '%';
      out += next;
    }
    // Steps over the partner too, so with 's' the text "%%s" gives "%s" unfilled.
    ++i;
  }
  return out;
}
