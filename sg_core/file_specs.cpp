// Resolving file specifications into the list of existing files. The
// matching is the system's file search; there is no matcher here.
#include "sg_core/file_specs.h"


#include "platform/types.h"
#include "sg_core/file_finder.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/string_set.h"

void (*fileSearchMessagePump)(int limit) = nullptr;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string s) {
  for (char& c : s) c = lower(c);
  return s;
}

// Removes a trailing " /s"; `anyCase` also takes " /S".
bool cutSubfolderSwitch(std::string& text, bool anyCase) {
  if (text.size() < 3) return false;
  std::string tail = text.substr(text.size() - 3);
  if (anyCase) tail = lowerCase(tail);
  if (tail != " /s") return false;
  text.resize(text.size() - 3);
  return true;
}

// Lines end at CR, LF or a zero byte; blank lines are dropped.
std::vector<std::string> trimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0') continue;
    std::size_t begin = start, end = i;
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (end > begin) lines.push_back(text.substr(begin, end - begin));
    start = i + 1;
  }
  return lines;
}

std::vector<std::string> items(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ';') continue;
    if (i > start) out.push_back(line.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

bool isDotEntry(const std::string& name) { return name == "." || name == ".."; }

// The system's file search takes "/" as a separator as well as "\", so the
// folder it searched ends at the last of either. Joining the results to a
// folder cut at "\" only would list the files of "old/*.dll" as if they lay
// beside "old", and the caller would delete files of that name there.
std::size_t searchedFolderEnd(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  const std::size_t backslash = pattern.rfind('\\');
  if (slash == std::string::npos || (backslash != std::string::npos && backslash > slash)) return std::string::npos;
  return slash;
}

std::string searchedFolder(const std::string& pattern) {
  const std::size_t slash = searchedFolderEnd(pattern);
  if (slash == std::string::npos) return FolderPart(pattern);
  const bool keepRoot = slash > 0 && pattern[slash - 1] == ':';
  return pattern.substr(0, slash + (keepRoot ? 1 : 0));
}

std::string searchedName(const std::string& pattern) {
  const std::size_t slash = searchedFolderEnd(pattern);
  return slash == std::string::npos ? FileNamePart(pattern) : pattern.substr(slash + 1);
}

}  // namespace

std::uint64_t ListFiles(std::vector<std::string>& list, bool recursive, const std::string& item) {
  if (fileSearchMessagePump) fileSearchMessagePump(kMessagesBeforeSearch);
  list.clear();
  std::string pattern = item;
  if (cutSubfolderSwitch(pattern, true)) recursive = true;
  std::string folder = searchedFolder(pattern);
  std::uint64_t total = 0;

  FileFinder finder;
  FoundFile entry;
  for (bool found = finder.FindFirst(pattern, entry); found; found = finder.FindNext(entry)) {
    if (entry.attributes & plat::kAttrDirectory) continue;
    list.push_back(JoinPath(folder, entry.name));
    total += entry.size;
  }
  if (!recursive) return total;

  // Sub-folders after the folder's own files, depth first, in listing order.
  std::string name = searchedName(pattern);
  FileFinder folders;
  for (bool found = folders.FindFirst(JoinPath(folder, "*.*"), entry); found; found = folders.FindNext(entry)) {
    // A folder link is not followed: it may lead outside the folder, or back
    // up into it without end.
    if (!(entry.attributes & plat::kAttrDirectory) || isDotEntry(entry.name) || IsReparsePoint(entry.attributes))
      continue;
    std::vector<std::string> below;
    total += ListFiles(below, true, JoinPath(JoinPath(folder, entry.name), name));
    for (std::string& path : below) list.push_back(std::move(path));
  }
  return total;
}

void ResolveFileSpecs(const std::string& specification, std::vector<std::string>& out,
                      const std::string& defaultFolder) {
  std::string base = defaultFolder;
  if (base.empty()) {
    base = CurrentDirectory();
  } else {
    ResolveRelative(base, CurrentDirectory());
  }

  StringSet delivered;
  for (std::string& line : trimmedLines(specification)) {
    bool recursive = cutSubfolderSwitch(line, false);
    std::string lineFolder = FolderPart(line);
    if (lineFolder.empty()) {
      lineFolder = base;
    } else {
      ResolveRelative(lineFolder, base);
    }
    for (std::string& item : items(line)) {
      if (lineFolder.empty()) {
        if (!IsAbsolutePath(item)) continue;
      } else {
        // A relative item with a folder of its own is taken from the default
        // folder: resolving it against the line folder (which is already that
        // folder) would repeat it, as in C:\App\sub\sub\*.dat.
        ResolveRelative(item, FolderPart(item).empty() ? lineFolder : base);
      }
      std::vector<std::string> found;
      ListFiles(found, recursive, item);
      for (std::string& path : found) {
        if (delivered.insert(lowerCase(path))) out.push_back(std::move(path));
      }
    }
  }
}
