/*
 * Turns version texts into numbers plus one suffix letter and ranks them, so that an installed
 * file can be compared with a new one. InstalledFileVersion reads a file's text and normalises it
 * to padded, upper-case components. CompareVersions parses both sides itself, so padded and plain
 * texts can be mixed: "0000000001.000000002B" equals "1.2b".
 */
#include "actions/versions.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/files.h"

namespace {

constexpr std::size_t kComponentWidth = 10;

struct ParsedVersion {
  std::vector<std::int64_t> numbers;
  int suffix = 0;  // character code of the last letter, 0 without one
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "1.2.10b" gives the numbers 1, 2, 10 and the suffix 66 ('B'). Other characters merely separate
// numbers.
ParsedVersion parseVersion(const std::string& text) {
  ParsedVersion parsed;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (isDigit(c)) {
      std::int64_t value = 0;
      for (; i < text.size() && isDigit(text[i]); ++i) {
        // Absurdly long runs saturate instead of wrapping round.
        if (value < INT64_MAX / 10) value = value * 10 + (text[i] - '0');
      }
      parsed.numbers.push_back(value);
      continue;
    }
    // A leading dot stands for a zero, so ".5" parses like "0.5".
    if (c == '.' && parsed.numbers.empty()) parsed.numbers.push_back(0);
    // Installed versions are read back upper-cased, so the letter is
    // compared in upper case too: otherwise a new "1.2b" would always rank
    // above the same "1.2b" already installed and replace it every time.
    if (isLetter(c)) parsed.suffix = std::toupper(static_cast<unsigned char>(c));
    ++i;
  }
  return parsed;
}

// Parsed numbers are not negative, so their 64-bit difference cannot overflow, but it may exceed
// an int; a plain cast could flip its sign.
int clampToInt(std::int64_t difference) {
  if (difference > INT_MAX) return INT_MAX;
  if (difference < INT_MIN) return INT_MIN;
  return static_cast<int>(difference);
}

}  // namespace

// "1, 2b" becomes "0000000001.000000002B", and an empty text becomes ten zeros.
std::string NormalizeVersionText(const std::string& text) {
  std::string cleaned;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    if (c == ',') c = '.';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    cleaned += c;
  }
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = cleaned.find('.', start);
    const std::string part = cleaned.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (part.size() < kComponentWidth) out.append(kComponentWidth - part.size(), '0');
    out += part;
    if (dot == std::string::npos) break;
    out += '.';
    start = dot + 1;
  }
  return out;
}

std::string InstalledFileVersion(const std::string& path) {
  std::string text;
  // Returned before normalising, which would turn a missing version into ten zeros.
  if (!plat::getFileVersionString(path, "FileVersion", &text) || text.empty()) return std::string();
  return NormalizeVersionText(text);
}

int CompareVersions(const std::string& a, const std::string& b) {
  const ParsedVersion left = parseVersion(a), right = parseVersion(b);
  const std::size_t common = left.numbers.size() < right.numbers.size() ? left.numbers.size() : right.numbers.size();
  for (std::size_t i = 0; i < common; ++i)
    if (left.numbers[i] != right.numbers[i]) return clampToInt(left.numbers[i] - right.numbers[i]);
  // With equal leading numbers the longer version wins, even by a zero: "1.2.0" ranks above "1.2".
  if (left.numbers.size() != right.numbers.size()) return left.numbers.size() > right.numbers.size() ? 1 : -1;
  // No letter counts as 0, so "1.2" ranks below "1.2b".
  return left.suffix - right.suffix;
}
