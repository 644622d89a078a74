// The entries buffer and its folder set.
#include "uninstall/entries.h"

std::string uninstallEntries;
StringSet uninstallFolderSet;

namespace {

// Changes only a to z; other bytes, such as those of accented letters, stay and are compared
// exactly.
std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool addUninstallEntry(const std::string& path, int kind) {
  if (path.size() <= 3) return false;  // a drive root is never removed
  if (kind == kUninstallFile) {
    uninstallEntries += path;
  } else {
    // "C:\App" and "c:\app" count as one folder, and the second is refused. File lines are not
    // checked for repeats.
    if (!uninstallFolderSet.insert(upperAscii(path))) return false;
    uninstallEntries += kind == kUninstallFolder ? '~' : '!';
    uninstallEntries += path;
  }
  uninstallEntries += "\r\n";
  return true;
}

// Both go together: a folder left in the set would be refused although its line is gone.
void clearUninstallEntries() {
  uninstallEntries.clear();
  uninstallFolderSet.clear();
}
