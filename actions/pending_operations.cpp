/*
 * Edits the system's list of file operations waiting for a restart, a registry value holding
 * source and destination strings in pairs, where an empty destination means deletion.
 * ForgetPendingOperations reads the value, splits it into strings, has DropPendingEntries take out
 * the pairs that concern the given files, and joins the rest for writing back. New entries do not
 * pass through this text work: they go to RenameFile and RemoveFile with their restart modes.
 * Paths are compared without their prefix and in lower case, so the caller's set must hold
 * lower-cased paths.
 */
#include "actions/pending_operations.h"

#include "actions/registry_key.h"
#include "platform/registry.h"
#include "sg_core/remove_rename.h"

namespace {

const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingValue[] = "PendingFileRenameOperations";

// Changes A-Z only, the same rule by which the paths in the set were lower-cased; another folding
// would make accented names miss.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void NotePendingOperationsChange() { NoteValueChange(plat::kHkeyLocalMachine, kSessionManagerKey, kPendingValue); }

bool ReplaceAtRestart(const std::string& source, const std::string& target) {
  return RenameFile(source, kRenameAtRestart, target);
}

bool DeleteAtRestart(const std::string& path) { return RemoveFile(path, kRemoveAtRestart); }

std::string WithoutPendingPrefix(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size() && (path[start] == '\\' || path[start] == '?' || path[start] == '!')) ++start;
  return path.substr(start);
}

// Empty strings inside the list must survive, or the pairs would shift. With 0 for a zero byte,
// "a00b0c00" gives "a", "", "b", "c": the second zero is an empty destination because more
// follows, the last one ends the list. Data without a final zero still yields its last string.
std::vector<std::string> SplitMultiString(const std::string& data) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    // The double zero ends the list; an empty entry before it is a real
    // (empty) destination only when more entries follow.
    if (end == start && end + 1 >= data.size()) break;
    entries.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::string JoinMultiString(const std::vector<std::string>& entries) {
  std::string data;
  for (const std::string& entry : entries) {
    data += entry;
    data += '\0';
  }
  data += '\0';
  return data;
}

bool DropPendingEntries(std::vector<std::string>& entries, const StringSet& files, std::string* log,
                        std::vector<std::string>* recycle) {
  // A list ending in a deletion can lose its last empty destination in the split: "a00" gives only
  // "a". Adding an empty string restores the pair.
  if (entries.size() % 2 != 0) entries.emplace_back();
  auto note = [log](const std::string& line) {
    if (log) *log += line;
  };
  bool removed = false;
  std::size_t i = 0;
  while (i + 1 < entries.size()) {
    const std::string& source = entries[i];
    const std::string& destination = entries[i + 1];
    if (destination.empty()) {
      // A deletion is matched by its source, the file that would vanish. A source with nothing
      // left after the prefix is dropped too, whatever the set holds.
      const std::string cleaned = lowerAscii(WithoutPendingPrefix(source));
      if (cleaned.empty() || files.count(cleaned)) {
        note("File \"" + cleaned + "\" was removed from the list of pending deletions.\r\n");
      } else {
        note("Ignoring delayed deletion: " + cleaned + "\r\n");
        i += 2;
        continue;
      }
    } else {
      const std::string cleaned = lowerAscii(WithoutPendingPrefix(destination));
      if (!files.count(cleaned)) {
        note("Ignoring delayed move: " + cleaned + "\r\n");
        i += 2;
        continue;
      }
      note("File \"" + cleaned + "\" was removed from the list of pending moves.\r\n");
      // Taken before the erase below, since `source` refers into the list, and kept in its
      // original letter case.
      if (recycle) recycle->push_back(WithoutPendingPrefix(source));
    }
    // The index stays put because the next pair moves into this place; only kept pairs advance it
    // by 2.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i), entries.begin() + static_cast<std::ptrdiff_t>(i + 2));
    removed = true;
  }
  return removed;
}

void ForgetPendingOperations(const StringSet& files, std::string* log) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSessionManagerKey, plat::kKeyQueryValue | plat::kKeySetValue,
                         &key) != 0)
    return;
  std::uint32_t type = 0;
  std::string data;
  std::vector<std::string> entries;
  if (plat::regQueryValueEx(key, kPendingValue, &type, &data) == 0) entries = SplitMultiString(data);
  if (entries.empty()) {
    plat::regCloseKey(key);
    return;
  }
  if (log) *log += "\r\n";
  std::vector<std::string> recycle;
  if (DropPendingEntries(entries, files, log, &recycle)) {
    for (const std::string& path : recycle) RemoveFile(path, kRemoveToRecycleBin);
    // Must come before the value is written, while the registry still holds the old list.
    NotePendingOperationsChange();
    plat::regSetValueEx(key, kPendingValue, plat::kRegMultiSz, JoinMultiString(entries));
  }
  plat::regCloseKey(key);
}
