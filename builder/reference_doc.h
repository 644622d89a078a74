// The vendor's references that are written from the builder's own tables,
// so that what a vendor reads is what the builder accepts and writes:
// docs/flags.md from the flag tables of archive/flags.h, and
// docs/language-strings.md from the shipped English strings with the use
// the installer makes of each number.
#pragma once

#include <string>

namespace builder {

std::string flagReferenceMarkdown();
std::string languageStringReferenceMarkdown();

}  // namespace builder
