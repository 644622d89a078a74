/*
 * Walks a text once by index, stepping over flags, width and precision after each "%", and
 * collects what is left as strings that can be compared. The second function turns such a list
 * back into message text.
 */
#include "builder/printf_directives.h"

#include <cstring>

namespace builder {

std::vector<std::string> printfDirectives(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      i = j;
      continue;
    }
    while (j < text.size() && std::strchr("-+ #0", text[j])) ++j;
    // Used for the width and again after the dot, so "%*.*f" gives "*", "*", "f".
    const auto widthOrPrecision = [&] {
      if (j < text.size() && text[j] == '*') {
        out.push_back("*");
        ++j;
      }
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    };
    widthOrPrecision();
    if (j < text.size() && text[j] == '.') {
      ++j;
      widthOrPrecision();
    }
    std::string directive;
    while (j < text.size() && std::strchr("hlLqjztI0123456789", text[j])) directive += text[j++];
    if (j < text.size() && std::strchr("diouxXeEfFgGaAcspnSC", text[j])) {
      out.push_back(directive + text[j]);
      i = j;
    } else {
      // What stood there, up to the character that ended it; that character
      // is read again, as it may start the next directive.
      out.push_back(text.substr(i, j - i));
      // The loop's ++i then lands on j: in "%5%d" the piece "%5" is listed and reading resumes at
      // the second "%", which gives "d".
      i = j - 1;
    }
  }
  return out;
}

std::string directiveList(const std::vector<std::string>& directives) {
  if (directives.empty()) return "none";
  std::string out;
  // Broken-off pieces already begin with "%"; the others get it back.
  for (const std::string& d : directives) out += (out.empty() ? "" : ", ") + (d[0] == '%' ? d : "%" + d);
  return out;
}

}  // namespace builder
