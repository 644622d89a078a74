#include "builder/name_pattern.h"

#include <cstddef>

namespace builder {

namespace {

// The set of a bracket expression beginning at pattern[p] ("["). Sets *end
// behind its "]" and *hit to whether `c` is in it; false when the "]" is
// missing, and then the "[" is an ordinary character.
bool bracket(const std::string& pattern, std::size_t p, char c, std::size_t* end, bool* hit) {
  std::size_t i = p + 1;
  bool negate = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negate = true;
    ++i;
  }
  bool in = false;
  bool first = true;
  while (i < pattern.size() && (first || pattern[i] != ']')) {
    first = false;
    char low = pattern[i];
    if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
    char high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      i += 2;
      high = pattern[i];
      if (high == '\\' && i + 1 < pattern.size()) high = pattern[++i];
    }
    const auto u = static_cast<unsigned char>(c);
    if (static_cast<unsigned char>(low) <= u && u <= static_cast<unsigned char>(high)) in = true;
    ++i;
  }
  if (i >= pattern.size()) return false;
  *end = i + 1;
  *hit = in != negate;
  return true;
}

bool matchAt(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n) {
  while (p < pattern.size()) {
    const char c = pattern[p];
    // Only a written "." matches the dot that begins a hidden name.
    const bool leadingDot = n == 0 && n < name.size() && name[0] == '.';
    if (c == '*') {
      if (leadingDot) return false;
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      for (std::size_t k = n; k <= name.size(); ++k)
        if (matchAt(pattern, p, name, k)) return true;
      return false;
    }
    if (n == name.size()) return false;
    if (c == '?') {
      if (leadingDot) return false;
      ++p;
    } else if (c == '[') {
      std::size_t end = 0;
      bool hit = false;
      if (bracket(pattern, p, name[n], &end, &hit)) {
        if (!hit || leadingDot) return false;
        p = end;
      } else {
        if (name[n] != '[') return false;
        ++p;
      }
    } else {
      char literal = c;
      if (c == '\\' && p + 1 < pattern.size()) literal = pattern[++p];
      if (name[n] != literal) return false;
      ++p;
    }
    ++n;
  }
  return n == name.size();
}

}  // namespace

bool nameMatches(const std::string& pattern, const std::string& name) { return matchAt(pattern, 0, name, 0); }

}  // namespace builder
