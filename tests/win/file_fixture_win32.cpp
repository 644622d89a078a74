// The shared file-layer cases on real Windows (under Wine): a fresh folder
// in the temporary folder, a second handle that shares nothing, and the
// system's own list of operations pending for the next restart.
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/temp_files.h"
#include "tests/shared/file_fixture.h"

namespace filefixture {
namespace {

// Gives the shared file tests a throwaway folder, files held open and a view of the operations
// queued for the restart. BeginScratch creates the folder and keeps its path in `scratch`;
// HoldOpenElsewhere collects handles in `held`; PendingAtRestart shows only the queue entries
// whose source lies in that folder. EndScratch undoes all of it, so each BeginScratch needs its
// EndScratch before the next one.
const char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingValue[] = "PendingFileRenameOperations";

std::string scratch;
std::vector<plat::Handle> held;
unsigned scratchCounter = 0;

std::string plainPath(std::string path) {
  std::size_t start = 0;
  while (start < path.size() && path[start] == '!') ++start;
  if (path.compare(start, 4, "\\??\\") == 0) start += 4;
  return path.substr(start);
}

// The backslash right after the prefix keeps "sgfiles5_12\a" from matching the folder
// "sgfiles5_1". The folder itself does not count as inside.
bool inScratch(const std::string& path) {
  return !scratch.empty() && path.size() > scratch.size() && path[scratch.size()] == '\\' &&
         EqualsIgnoringCase(path.substr(0, scratch.size()), scratch);
}

std::vector<std::string> readPending() {
  std::vector<std::string> entries;
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSessionManager, plat::kKeyRead, &key) != 0) return entries;
  std::uint32_t type = 0;
  std::string data;
  if (plat::regQueryValueEx(key, kPendingValue, &type, &data) == 0) {
    // Pairs of zero-terminated strings; an empty destination is a deletion,
    // so empty strings count until the final terminator.
    std::size_t pos = 0;
    // A single deletion is stored as the path and three zeros, which splits into the path and two
    // empty strings. The odd last one is only the list's terminator and is removed below, leaving
    // one pair.
    while (pos < data.size()) {
      std::size_t end = data.find('\0', pos);
      if (end == std::string::npos) end = data.size();
      entries.push_back(data.substr(pos, end - pos));
      pos = end + 1;
    }
    while (!entries.empty() && entries.size() % 2 && entries.back().empty()) entries.pop_back();
  }
  plat::regCloseKey(key);
  return entries;
}

void writePending(const std::vector<std::string>& entries) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSessionManager, plat::kKeyRead | plat::kKeySetValue, &key) != 0)
    return;
  // An empty list is written by removing the value, not by storing a bare terminator.
  if (entries.empty()) {
    plat::regDeleteValue(key, kPendingValue);
  } else {
    std::string data;
    // Each string gets its zero, even an empty destination; the extra zero after the loop ends the
    // list.
    for (const std::string& e : entries) data += e + '\0';
    data += '\0';
    plat::regSetValueEx(key, kPendingValue, plat::kRegMultiSz, data);
  }
  plat::regCloseKey(key);
}

}  // namespace

std::string BeginScratch() {
  held.clear();
  // The counter keeps names distinct when two folders are made within the same clock tick.
  scratch = TemporaryFolder() + "sgfiles" + std::to_string(plat::getTickCount()) + "_" +
            std::to_string(++scratchCounter);
  CreateFolderTree(scratch);
  return scratch;
}

void EndScratch() {
  // Handles go first, because a file opened without sharing cannot be deleted. `scratch` is
  // cleared last, since inScratch needs it to pick out the entries.
  for (plat::Handle h : held) plat::closeHandle(h);
  held.clear();
  std::vector<std::string> entries = readPending(), kept;
  for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
    if (inScratch(plainPath(entries[i]))) continue;
    kept.push_back(entries[i]);
    kept.push_back(entries[i + 1]);
  }
  // The list belongs to the whole system, so it is rewritten only if something was dropped.
  if (kept.size() != entries.size()) writePending(kept);
  DeleteFolderTree(scratch);
  scratch.clear();
}

bool ReadOnlyIsEnforced() {
  static int enforced = -1;
  // -1 means not yet probed; the answer is then kept as 0 or 1 for the rest of the run.
  if (enforced < 0) {
    std::string probe = JoinPath(TemporaryFolder(), "sgfiles_readonly_probe.txt");
    // A probe file left read-only by an interrupted run would make the creation below fail.
    plat::setFileAttributes(probe, plat::kAttrNormal);
    plat::Handle h = plat::createFile(probe, plat::kGenericWrite, 0, plat::kCreateAlways, 0x80);
    if (h != plat::kInvalidHandle) plat::closeHandle(h);
    plat::setFileAttributes(probe, plat::kAttrReadOnly);
    h = plat::createFile(probe, plat::kGenericWrite, 0, plat::kOpenExisting, 0x80);
    enforced = h == plat::kInvalidHandle;
    if (h != plat::kInvalidHandle) plat::closeHandle(h);
    // Windows refuses to delete a read-only file, so the attribute is cleared first.
    plat::setFileAttributes(probe, plat::kAttrNormal);
    plat::deleteFile(probe);
  }
  return enforced == 1;
}

// Share mode 0 makes other attempts to open the file fail until EndScratch closes the handle.
void HoldOpenElsewhere(const std::string& path) {
  held.push_back(plat::createFile(path, plat::kGenericRead | plat::kGenericWrite, 0, plat::kOpenExisting, 0x80));
}

std::vector<std::pair<std::string, std::string>> PendingAtRestart() {
  std::vector<std::pair<std::string, std::string>> pending;
  std::vector<std::string> entries = readPending();
  for (std::size_t i = 0; i + 1 < entries.size(); i += 2) {
    std::string from = plainPath(entries[i]), to = plainPath(entries[i + 1]);
    if (inScratch(from)) pending.emplace_back(from, to);
  }
  return pending;
}

}  // namespace filefixture
