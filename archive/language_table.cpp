#include "archive/language_table.h"

void normaliseLineBreaks(std::string& text) {
  // Fast path: most texts hold no line break or only CR LF pairs.
  bool clean = true;
  for (std::size_t i = 0; i < text.size() && clean; ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      else
        clean = false;
    } else if (text[i] == '\n') {
      clean = false;
    }
  }
  if (clean) return;

  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR are one break each; a lone CR or LF is one break.
      char other = c == '\r' ? '\n' : '\r';
      if (i + 1 < text.size() && text[i + 1] == other) ++i;
      out += "\r\n";
    } else {
      out += c;
    }
  }
  text.swap(out);
}

std::int32_t chooseInitialLanguage(const std::vector<std::string>& names) {
  std::int32_t chosen = 0;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == "English") chosen = static_cast<std::int32_t>(i);
  return chosen;
}

const std::string* languageEntry(const LanguageTable& table, std::int32_t n) {
  if (n < 0 || static_cast<std::size_t>(n) >= table.LanguageStrings.size()) return nullptr;
  const std::vector<std::string>& row = table.LanguageStrings[n];
  std::int32_t lang = table.currentLanguage;
  if (lang < 0 || static_cast<std::size_t>(lang) >= row.size()) return nullptr;
  return &row[lang];
}
