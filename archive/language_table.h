// The language string table: the translated texts of every page, question
// and status line, one column per language.
//
// The installer fills it from the settings block; the uninstaller fills it
// from its uninstall record. Placeholder replacement is done by the lookup of
// the wizard pages, not here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LanguageTable {
  std::vector<std::string> LanguageNames;  // 1..200 names in block order
  // Row n is string n; each row holds one text per language, in the order
  // of LanguageNames. Line breaks inside the texts are CR LF.
  std::vector<std::vector<std::string>> LanguageStrings;
  std::int32_t currentLanguage = 0;  // column used by every lookup
};

// Makes every line break CR LF: a lone LF, a lone CR and the pair LF CR each
// become CR LF; an existing CR LF stays as it is.
void normaliseLineBreaks(std::string& text);

// The language a run starts with: the last one named exactly "English",
// else the first (0, also for an empty list).
std::int32_t chooseInitialLanguage(const std::vector<std::string>& names);

// Stored text of string n in the current language, without placeholder
// replacement; null when n or the current language lies outside the table.
const std::string* languageEntry(const LanguageTable& table, std::int32_t n);
