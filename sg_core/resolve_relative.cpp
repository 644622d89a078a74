// Making a relative path absolute against a base folder. Pure text rules.
#include "sg_core/file_specs.h"
#include "sg_core/paths.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hasDrive(const std::string& s) { return s.size() >= 2 && isLetter(s[0]) && s[1] == ':'; }
bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The parent folder of a base; false when it has none. A drive root and a
// lone backslash are their own parents; a network path has none once only
// "\\server" is left.
bool parentOf(const std::string& base, std::string& parent) {
  std::string b = base;
  if (b.size() > 1 && b.back() == '\\') b.pop_back();
  std::size_t last = b.rfind('\\');
  if (hasDrive(b)) {
    parent = (last == std::string::npos || last < 3) ? b.substr(0, 2) + "\\" : b.substr(0, last);
    return true;
  }
  if (startsWith(b, "\\\\")) {
    if (last <= 1) return false;
    parent = b.substr(0, last);
    return true;
  }
  if (startsWith(b, "\\")) {
    parent = last == 0 ? "\\" : b.substr(0, last);
    return true;
  }
  if (last == std::string::npos) return false;
  parent = b.substr(0, last);
  return true;
}

}  // namespace

bool ResolveRelative(std::string& path, const std::string& baseFolder) {
  path = TrimBlanks(path);
  if (path.empty()) return false;
  std::size_t skip = 0;
  while (skip < baseFolder.size() && isBlank(baseFolder[skip])) ++skip;
  std::string base = baseFolder.substr(skip);
  if (base.empty()) return false;
  if (base[0] != '\\' && !IsAbsolutePath(base)) return false;
  if (startsWith(path, "\\\\")) return false;  // a network path

  std::string parent;
  while (startsWith(path, "..\\") && parentOf(base, parent)) {
    base = parent;
    path.erase(0, 3);
  }
  const char* separator = base.back() == '\\' ? "" : "\\";

  if (startsWith(path, "\\")) {  // the base's drive
    if (!hasDrive(base)) return false;
    path.insert(0, base, 0, 2);
    return true;
  }
  if (path.size() >= 2 && path[1] == ':') {
    if (path.size() >= 3 && path[2] == '\\') return false;  // already absolute
    // "D:name": the base's folders on that drive.
    path.insert(2, base.substr(2) + separator);
    return true;
  }
  path = base + separator + path;
  return true;
}
