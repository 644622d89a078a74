/*
 * Lists the shipped languages and finds one by strcmp, so a name must match byte for byte, case
 * included.
 */
#include "builder/languages/shipped_languages.h"

#include <cstring>

namespace builder {

const ShippedLanguage* const kShippedLanguages[] = {&kEnglish, &kGerman, &kFrench, nullptr};

const ShippedLanguage* findShippedLanguage(const char* name) {
  for (const ShippedLanguage* const* l = kShippedLanguages; *l; ++l)
    if (std::strcmp((*l)->name, name) == 0) return *l;
  return nullptr;
}

}  // namespace builder
