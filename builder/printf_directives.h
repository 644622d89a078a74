// The printf directives of a language string. The installer fills its
// messages in with a C formatter, so a translated text must ask for the
// same arguments, in the same order and of the same types, as the text it
// replaces: "%d" where "%s" stood reads a pointer as a number, and "%s"
// where "%d" stood reads a number as a pointer.
#pragma once

#include <string>
#include <vector>

namespace builder {

// The directives of `text` in order, each without its flags, width and
// precision ("%-8.3s" gives "s", "%lu" gives "lu"); a "*" width or
// precision is listed as its own "*", since it takes an argument too.
// "%%" is no directive. A "%" that starts no complete directive is given
// as the text from the "%" to where it broke off ("%", "% "), so that it
// never matches a real one.
std::vector<std::string> printfDirectives(const std::string& text);

// The directives joined for messages: "%s, %d" or "none".
std::string directiveList(const std::vector<std::string>& directives);

}  // namespace builder
