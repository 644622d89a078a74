/*
 * Splits, joins, compares and checks path names purely as text. Two searches carry most of the
 * splitting: LastSeparator finds where the folder ends, and ExtensionPosition finds the dot that
 * the extension functions cut at or test for. Joining goes through AppendPathPart, and both
 * comparisons share one prefix loop. There is no shared state; functions that change a name do so
 * in the caller's string, and the others return a copy, a position or a yes or no.
 */
#include "sg_core/paths.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Only a to z are changed, independent of the locale, so accented letters in ANSI names match only
// in the same case.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool IsBlankName(const std::string& text) {
  for (char c : text)
    if (!isBlankChar(c)) return false;
  return true;
}

std::string TrimBlanks(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlankChar(text[begin])) ++begin;
  while (end > begin && isBlankChar(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// In C:\a\p.exe;D:\x the result is 4, the separator before p.exe. In "C:\a;b\p.exe" with its
// quotes the semicolon belongs to the name, and the result is 7.
int LastSeparator(const std::string& path) {
  // A ";" outside quotes starts the arguments of a command line stored as a
  // path ("prog.exe;args"), so separators after it are not the path's.
  std::size_t limit = path.size();
  bool quoted = false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '"') quoted = !quoted;
    else if (path[i] == ';' && !quoted) {
      limit = i;
      break;
    }
  }
  for (std::size_t i = limit; i-- > 0;)
    if (path[i] == '\\') return static_cast<int>(i);
  std::size_t colon = path.find(':');
  return colon == std::string::npos ? -1 : static_cast<int>(colon);
}

// The semicolon rule of LastSeparator does not apply here, so for C:\a\p.exe;D:\x the name starts
// at the final x although FolderPart gives C:\a.
int FileNameStart(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos) return static_cast<int>(slash + 1);
  std::size_t colon = path.find(':');
  return colon == std::string::npos ? 0 : static_cast<int>(colon + 1);
}

std::string FolderPart(const std::string& path) {
  int sep = LastSeparator(path);
  if (sep < 0) return std::string();
  // Keep the separator of a drive root so that C:\x gives C:\ and C:x gives C:.
  bool keep = path[sep] == ':' || (sep > 0 && path[sep - 1] == ':');
  // For C:\x the separator is at 2 behind the colon, so three characters are kept; for C:\a\b it
  // is at 4 and is dropped, leaving C:\a.
  return path.substr(0, static_cast<std::size_t>(sep) + (keep ? 1 : 0));
}

std::string FileNamePart(const std::string& path) { return path.substr(static_cast<std::size_t>(FileNameStart(path))); }

int ExtensionPosition(const std::string& path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return -1;
  std::size_t slash = path.rfind('\\');
  // A dot in a folder name is no extension: C:\a.b\c gives -1. A leading dot does count, so .cfg
  // gives 0.
  if (slash != std::string::npos && slash > dot) return -1;
  return static_cast<int>(dot);
}

void ReplaceExtension(std::string& name, const std::string& ext) {
  if (name.empty()) return;
  RemoveExtension(name);
  // An empty ext still adds the dot, so a.txt becomes "a." with nothing after it.
  if (ext.empty() || ext[0] != '.') name += '.';
  name += ext;
}

bool AddExtensionIfNone(std::string& name, const std::string& ext) {
  if (name.empty() || ExtensionPosition(name) >= 0) return false;
  ReplaceExtension(name, ext);
  return true;
}

void RemoveExtension(std::string& name) {
  int dot = ExtensionPosition(name);
  if (dot >= 0) name.resize(static_cast<std::size_t>(dot));
}

void AppendPathPart(std::string& path, const std::string& part) {
  if (!part.empty() && part[0] == '\\') {
    if (!path.empty() && path.back() == '\\') path.pop_back();
  } else if (!path.empty() && path.back() != ':' && path.back() != '\\') {
    path += '\\';
  }
  path += part;
}

std::string JoinPath(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  // Without this return, AppendPathPart would add a separator for the empty part and turn C:\a
  // into C:\a\.
  if (second.empty()) return first;
  std::string joined = first;
  AppendPathPart(joined, second);
  return joined;
}

// The letter keeps its case here, unlike in DriveLetter; C:x gives C: and a network path gives an
// empty string.
std::string DriveRoot(const std::string& path) {
  if (path.size() < 2 || !isAsciiLetter(path[0]) || path[1] != ':') return std::string();
  return path.size() > 2 && path[2] == '\\' ? path.substr(0, 3) : path.substr(0, 2);
}

char DriveLetter(const std::string& path) {
  if (path.size() < 2 || !isAsciiLetter(path[0]) || path[1] != ':') return 0;
  return upperAscii(path[0]);
}

bool IsValidPathName(const std::string& path, unsigned flags) {
  std::size_t begin = 0, end = path.size();
  if (flags & kPathTrimBlanks) {
    while (begin < end && isBlankChar(path[begin])) ++begin;
    while (end > begin && isBlankChar(path[end - 1])) --end;
  }
  if (begin == end) return false;
  // Two characters are required so that a single quote mark is not taken for both ends; it stays
  // in the text and is refused below.
  if (end - begin >= 2 && path[begin] == '"' && path[end - 1] == '"') {
    ++begin;
    --end;
    if (begin == end) return false;  // "" names nothing
  }
  // Taken after the opening quote but before the drive, so \\server passes in quotes too, while
  // C:\\a is refused because its double separator is not at the start.
  const std::size_t start = begin;
  if (end - begin >= 2 && path[begin + 1] == ':') {
    if (!isAsciiLetter(path[begin])) return false;
    begin += 2;
  }
  // When both flags are given, kPathAllowWildcards wins and permits the question mark as well.
  const char* forbidden = (flags & kPathAllowWildcards) ? "\"/<>|:;" : (flags & kPathAllowStar) ? "\"/<>|?:;"
                                                                                                  : "\"/<>|*?:;";
  for (std::size_t i = begin; i < end; ++i) {
    for (const char* f = forbidden; *f; ++f)
      if (path[i] == *f) return false;
    // Only a network path may begin with two separators.
    if (path[i] == '\\' && i + 1 < end && path[i + 1] == '\\' && i != start) return false;
  }
  return true;
}

bool IsAbsolutePath(const std::string& path) {
  std::size_t i = 0;
  while (i < path.size() && (path[i] == ' ' || path[i] == '\t')) ++i;
  if (path.size() - i >= 2 && path[i] == '\\' && path[i + 1] == '\\') return true;
  // C:x and \x fail because both depend on a current drive or directory.
  return path.size() - i >= 3 && isAsciiLetter(path[i]) && path[i + 1] == ':' && path[i + 2] == '\\';
}

namespace {

// The caller must make sure that both strings hold at least n characters.
bool equalPrefixIgnoringCase(const std::string& a, const std::string& b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

}  // namespace

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && equalPrefixIgnoringCase(a, b, a.size());
}

bool SamePath(const std::string& a, const std::string& b) {
  std::size_t na = a.size(), nb = b.size();
  while (na > 0 && a[na - 1] == '\\') --na;
  while (nb > 0 && b[nb - 1] == '\\') --nb;
  return na == nb && equalPrefixIgnoringCase(a, b, na);
}
