// The language string tables the builder ships: every string number the
// installer and the uninstaller look up, in English, German and French.
//
// Texts are UTF-8 here and converted to code page 1252 when a setup is
// built. "<product>", "<description>" and "<os>" are replaced by the
// installer; "%s", "%d" and "%c" are filled in by the code that shows the
// string, so a translation must keep them in the same order.
#pragma once

#include <cstddef>

namespace builder {

// String numbers 0 to kShippedStringCount - 1 are in use (60 is reserved
// and left empty).
constexpr int kShippedStringCount = 89;

struct NumberedText {
  int number;
  const char* text;
};

struct ShippedLanguage {
  const char* name;  // as the language page lists it
  const NumberedText* strings;
  std::size_t count;
};

extern const ShippedLanguage kEnglish;
extern const ShippedLanguage kGerman;
extern const ShippedLanguage kFrench;

// All shipped languages, English first; null-terminated.
extern const ShippedLanguage* const kShippedLanguages[];

// The shipped language of that name, or null.
const ShippedLanguage* findShippedLanguage(const char* name);

}  // namespace builder
