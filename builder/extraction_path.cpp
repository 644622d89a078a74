#include "builder/extraction_path.h"

#include "sg_core/paths.h"

namespace builder {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows opens a device for these names, with or without an extension
// ("nul.txt"), so such a file could never have been installed either.
bool isDeviceName(const std::string& part) {
  std::string stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (EqualsIgnoringCase(stem, device)) return true;
  if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9' &&
      (EqualsIgnoringCase(stem.substr(0, 3), "COM") || EqualsIgnoringCase(stem.substr(0, 3), "LPT")))
    return true;
  return false;
}

// Windows drops trailing dots and blanks from a name, so "..." or ". ."
// would become a part that climbs or stays put.
bool onlyDotsAndBlanks(const std::string& part) { return part.find_first_not_of(". ") == std::string::npos; }

// Why one part between separators cannot be a folder or file name inside
// the extraction folder; "" when it can. "." is handled by the caller.
std::string partProblem(const std::string& part) {
  if (part.empty()) return "an absolute part (a separator right after a separator)";
  if (part == "..") return "a \"..\" part";
  if (onlyDotsAndBlanks(part)) return "a part of only dots and blanks (\"" + part + "\")";
  if (part.find(':') != std::string::npos) return "a drive or stream part (\"" + part + "\")";
  for (char c : part)
    if (static_cast<unsigned char>(c) < 0x20) return "a control character in \"" + part + "\"";
  if (isDeviceName(part)) return "a Windows device name (\"" + part + "\")";
  return std::string();
}

// Why a target does not start at a folder the extraction knows.
std::string rootProblem(const std::string& target) {
  if (target.size() >= 2 && isSeparator(target[0]) && isSeparator(target[1]))
    return target.size() >= 4 && (target[2] == '?' || target[2] == '.') && isSeparator(target[3])
               ? "a device path"
               : "a network path";
  if (target.size() >= 2 && target[1] == ':') return "a drive that is not a letter";
  return "not below a folder of the installation";
}

}  // namespace

bool extractionParts(const std::string& target, std::vector<std::string>* parts, std::string* reason) {
  parts->clear();
  std::size_t start = 0;
  if (target.compare(0, 3, kRoleRoot) == 0) {
    start = 3;
  } else if (target.size() >= 3 && isAsciiLetter(target[0]) && target[1] == ':' && isSeparator(target[2])) {
    parts->push_back(std::string(1, target[0]));  // another drive: a folder named after its letter
    start = 3;
  } else {
    *reason = rootProblem(target);
    return false;
  }
  bool endsWithName = false;
  while (true) {
    std::size_t end = start;
    while (end < target.size() && !isSeparator(target[end])) ++end;
    const std::string part = target.substr(start, end - start);
    const bool last = end == target.size();
    endsWithName = !part.empty() && part != ".";
    if (part != "." && !(last && part.empty())) {
      const std::string problem = partProblem(part);
      if (!problem.empty()) {
        *reason = problem;
        return false;
      }
      parts->push_back(part);
    }
    if (last) break;
    start = end + 1;
  }
  if (!endsWithName) {
    *reason = "no file name (the target ends with a folder)";
    return false;
  }
  return true;
}

}  // namespace builder
