// Pure text part of the wininit.ini editing (also used where there is no
// file system, such as the tests).
#include "sg_core/wininit.h"

namespace {

std::size_t findIgnoringCase(const std::string& text, const char* word) {
  std::size_t n = 0;
  while (word[n]) ++n;
  for (std::size_t i = 0; i + n <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < n) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k]) break;
      ++k;
    }
    if (k == n) return i;
  }
  return std::string::npos;
}

}  // namespace

void AddRenameLine(std::string& iniText, const std::string& key, const std::string& value) {
  static const char kHeading[] = "[rename]";
  const std::string line = key + "=" + value;
  std::size_t at = findIgnoringCase(iniText, kHeading);
  if (at == std::string::npos) {
    if (iniText.empty() || (iniText.back() != '\r' && iniText.back() != '\n')) iniText += "\r\n";
    iniText += "[rename]\r\n" + line;
    return;
  }
  iniText.insert(at + sizeof kHeading - 1, "\r\n" + line);
}
