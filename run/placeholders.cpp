// Placeholder replacement in user-visible texts.
#include "run/placeholders.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `placeholder` is lower case.
std::size_t findNoCase(const std::string& text, const char* placeholder, std::size_t length, std::size_t from) {
  // Adding to the position instead of subtracting from the size avoids unsigned wrap-around: a
  // 4-character text and length 9 give no pass.
  for (std::size_t at = from; at + length <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < length && lower(text[at + i]) == placeholder[i]) ++i;
    if (i == length) return at;
  }
  return std::string::npos;
}

// The search resumes behind the inserted value, so a value that contains its own placeholder
// cannot make the loop endless.
void replaceAllNoCase(std::string& text, const char* placeholder, std::size_t length, const std::string& value) {
  for (std::size_t at = findNoCase(text, placeholder, length, 0); at != std::string::npos;
       at = findNoCase(text, placeholder, length, at + value.size())) {
    text.replace(at, length, value);
  }
}

}  // namespace

void ReplacePlaceholders(std::string& text, const std::string& productName, const std::string& description,
                         const std::string& windowsFolder) {
  // Each length must equal its literal's character count. A product name holding "<os>" is still
  // filled by the third pass, but a folder holding "<product>" stays as it is.
  replaceAllNoCase(text, "<product>", 9, productName);
  replaceAllNoCase(text, "<description>", 13, description);
  replaceAllNoCase(text, "<os>", 4, windowsFolder);
}
