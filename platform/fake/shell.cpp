// Shell calls of the fake machine: special folders from a table, and
// recorded ShellExecute, SHFileOperation and SHChangeNotify calls.
#include "platform/fake/state.h"
#include "platform/shell.h"

namespace fake {

using namespace detail;

// Answers shell calls from tables in the machine state and records them, without starting programs
// or showing anything. Tests fill the tables beforehand through the fake functions and read the
// records afterwards. Launches, deletions and change notices are noted before their outcome is
// decided, so failed attempts appear as well. Deletions act on the same file tree as the file
// calls.
void scriptShellExecute(const std::string& match, std::intptr_t result) {
  state().shellScripts.push_back({match, result});
}
// These return the live lists: later calls show up in them and a reset empties them, so copy one
// to compare before and after.
const std::vector<ShellExecuteCall>& shellExecuteCalls() { return state().shellExecuteCalls; }
const std::vector<ShellNotify>& shellNotifications() { return state().shellNotifications; }
const std::vector<std::string>& recycledPaths() { return state().recycledPaths; }
const std::vector<std::string>& systemCalls() { return state().systemCalls; }

// An empty path removes the entry, after which the lookup fails with kErrorFileNotFound.
void setSpecialFolder(int csidl, const std::string& path) {
  if (path.empty())
    state().specialFolders.erase(csidl);
  else
    state().specialFolders[csidl] = path;
}

}  // namespace fake

namespace plat {

using namespace fake::detail;

bool shGetSpecialFolderPath(int csidl, std::string* out, bool create, bool* available) {
  bool present = !functionMissing("SHGetSpecialFolderPathA") && !functionMissing("SHChangeNotify");
  if (available) *available = present;
  // Cleared up front, so a failed call leaves an empty path and no old one.
  out->clear();
  if (!present) return fail(kErrorCallNotImplemented);
  auto it = state().specialFolders.find(csidl);
  if (it == state().specialFolders.end()) return fail(kErrorFileNotFound);
  // The folder's path is the subject for failure rules, hence the lookup before it.
  if (injected("shGetSpecialFolderPath", it->second)) return false;
  if (create) fake::makeFolder(it->second);
  *out = it->second;
  return true;
}

std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& folder, int showCommand) {
  state().shellExecuteCalls.push_back(fake::ShellExecuteCall{verb, file, parameters, folder, showCommand});
  if (injected("shellExecute", file)) {
    std::uint32_t e = state().lastError;
    // ShellExecute reports failure by a result of 32 or less. Code 5 is returned as 5; 1223 would
    // look like success, so it becomes 0 and stays readable in the last error.
    return e <= 32 ? static_cast<std::intptr_t>(e) : 0;
  }
  const auto& scripts = state().shellScripts;
  // Walks backwards, so the newest matching script wins over older ones.
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    if (!containsNoCase(file, it->first)) continue;
    if (it->second <= 32) state().lastError = static_cast<std::uint32_t>(it->second);
    return it->second;
  }
  return 42;
}

int shFileDelete(const std::string& path, std::uint32_t flags) {
  state().recycledPaths.push_back(path);
  if (std::uint32_t e = injectedCode("shFileDelete", path)) return static_cast<int>(e);
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return static_cast<int>(error);
  NodePtr node = findNode(p);
  if (!node || p.root) return kErrorFileNotFound;
  // Collects first and erases afterwards: one file that may not be deleted stops the call with the
  // whole tree intact, and the map is not changed while it is being walked.
  std::vector<std::string> doomed;
  for (auto& e : state().nodes) {
    // The added backslash keeps a sibling such as C:\Ab out when C:\A is deleted.
    if (e.first == p.key || e.first.compare(0, p.key.size() + 1, p.key + "\\") == 0) {
      if (!sharingAllowsDelete(e.second)) return kErrorSharingViolation;
      doomed.push_back(e.first);
    }
  }
  for (const std::string& k : doomed) state().nodes.erase(k);
  return 0;
}

void shChangeNotify(std::int32_t event, std::uint32_t flags, const std::string& item1, const std::string& item2) {
  state().shellNotifications.push_back(fake::ShellNotify{event, flags, item1, item2});
}

void oleInitialize() {}
void oleUninitialize() {}

}  // namespace plat
