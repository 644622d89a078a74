// Language strings: one expansion per stored text, kept in the table so the
// uninstall record later stores the texts as the user saw them.
#include "ui/language_string.h"

#include <cstring>

#include "archive/settings.h"
#include "ui/run_placeholders.h"

namespace {

// marks[column][row] != 0: the stored text has had its placeholders
// replaced (one byte per text, in strings, which the program has anyway).
std::vector<std::string>& expandedMarks() {
  static std::vector<std::string> marks;
  return marks;
}

}  // namespace

std::string LanguageString(int n) {
  LanguageTable& table = settings.Languages;
  const std::string* entry = languageEntry(table, n);
  if (entry == nullptr) return std::string();
  std::vector<std::string>& marks = expandedMarks();
  const std::size_t column = static_cast<std::size_t>(table.currentLanguage);
  if (marks.size() <= column) marks.resize(column + 1);
  std::string& done = marks[column];
  if (done.size() < table.LanguageStrings.size()) done.resize(table.LanguageStrings.size(), '\0');
  std::string& text = const_cast<std::string&>(*entry);
  if (!done[static_cast<std::size_t>(n)]) {
    ReplacePlaceholders(text);
    done[static_cast<std::size_t>(n)] = 1;
  }
  return text;
}

void ForgetLanguageExpansions() { expandedMarks().clear(); }

std::string FillText(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width, precision and size prefixes, then the conversion letter.
    std::size_t end = i + 1;
    while (end < pattern.size() && std::strchr("-+ #0123456789.lhI6", pattern[end]) != nullptr) ++end;
    if (end < pattern.size() && std::strchr("sScdiuxXeEfgGp", pattern[end]) != nullptr && next < values.size()) {
      out += values[next++];
      i = end;
    } else {
      out += '%';
    }
  }
  return out;
}

std::string LanguageText(int n, const std::vector<std::string>& values) {
  return FillText(LanguageString(n), values);
}
