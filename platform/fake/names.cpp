// Calls on names in the fake file system: attributes, deleting, moving,
// copying, folders and the current folder.
#include <cstdio>
#include <iterator>

#include "platform/fake/state.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace plat {

using namespace fake::detail;

namespace {

// Bits outside this mask are dropped without an error. The directory bit 0x10 is outside it, so
// attribute calls cannot make a file look like a folder.
const std::uint32_t kSettableAttributes = 0x31A7;  // RO, hidden, system, archive, normal, temporary, offline, not indexed

// Finds an existing node, or fails with what Windows reports for the name.
bool lookup(const std::string& path, const char* operation, Path* p, NodePtr* node) {
  // The name is parsed before injected is asked, because a scripted failure is matched against the
  // normalised display path. On false the caller must just return, since the outcome is already
  // decided here.
  std::uint32_t error = 0;
  if (!parsePath(path, p, &error)) return fail(error);
  if (injected(operation, p->display)) return false;
  *node = findNode(*p);
  if (*node) return true;
  // With C:\a present, a missing C:\a\b.txt gives file not found. If C:\a itself is missing, or is
  // a file, the answer is path not found, and so it is for the root of an unknown drive.
  bool parentThere = !p->root && state().nodes.count(p->parentKey) && state().nodes[p->parentKey]->folder;
  return fail(parentThere ? kErrorFileNotFound : kErrorPathNotFound);
}

// Null means that nothing can be created at p: it is a root, its parent is missing, or its parent
// is a file.
NodePtr parentOf(const Path& p) {
  if (p.root) return nullptr;
  auto it = state().nodes.find(p.parentKey);
  return it != state().nodes.end() && it->second->folder ? it->second : nullptr;
}

// Both arguments must be lower-case keys without a trailing separator. The backslash is part of
// the comparison, so c:\ab does not count as lying below c:\a.
bool isAtOrBelow(const std::string& key, const std::string& folderKey) {
  return key == folderKey || key.compare(0, folderKey.size() + 1, folderKey + "\\") == 0;
}

// The process keeps its current folder open, so it cannot be removed or moved.
bool holdsCurrentFolder(const std::string& folderKey) {
  // currentDir keeps its display letter case while node keys are lower case, hence the conversion.
  return isAtOrBelow(lower(state().currentDir), folderKey);
}

// Covers the folder's own node as well as everything under it. A file opened with delete sharing
// does not block the move.
bool anyOpenBelow(const std::string& folderKey) {
  for (auto& e : state().nodes)
    if (isAtOrBelow(e.first, folderKey) && !sharingAllowsDelete(e.second)) return true;
  return false;
}

// Scans the whole map instead of starting at key, because entries below a folder need not follow
// it directly: "c:\a b" sorts between "c:\a" and "c:\a\x".
void removeSubtree(const std::string& key) {
  auto& nodes = state().nodes;
  for (auto it = nodes.begin(); it != nodes.end();)
    it = isAtOrBelow(it->first, key) ? nodes.erase(it) : std::next(it);
}

// Windows keeps restart-time renames as pairs of NT paths in the Session
// Manager key: the source, then the target ("!" marks replace-existing)
// or an empty string for a deletion.
bool scheduleAtRestart(const Path& from, const std::string& to, std::uint32_t flags) {
  if (!state().machine.admin) return fail(kErrorAccessDenied);
  std::string target;
  if (!to.empty()) {
    Path t;
    std::uint32_t error = 0;
    if (!parsePath(to, &t, &error)) return fail(error);
    target = std::string((flags & kMoveFileReplaceExisting) ? "!" : "") + "\\??\\" + t.display;
  }
  RegKeyPtr key = regResolve("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", true);
  RegValue* value = nullptr;
  for (RegValue& v : key->values)
    if (lower(v.name) == "pendingfilerenameoperations") value = &v;
  if (!value) {
    key->values.push_back(RegValue{"PendingFileRenameOperations", kRegMultiSz, ""});
    value = &key->values.back();
  }
  std::string& data = value->data;
  // The list ends with one extra NUL after the last string's own. That end mark goes before new
  // strings are added, or readers would stop at it. Only one NUL is dropped, so the empty target
  // of an earlier deletion keeps its terminator.
  if (!data.empty() && data.back() == '\0' && data.size() >= 2 && data[data.size() - 2] == '\0') data.pop_back();
  data += "\\??\\" + from.display + '\0' + target + '\0' + '\0';
  return true;
}

// Expects moveImpl to have checked the target's parent and cleared any other node from to.key. It
// changes only the map keys and the moved node's name, so open handles still refer to the same
// node.
bool moveNode(const Path& from, const NodePtr& node, const Path& to) {
  if (from.key == to.key) {  // the same name, maybe in other letter case
    node->name = from.root ? node->name : to.leaf;
    return true;
  }
  if (node->folder) {
    // A folder cannot go into itself: moving c:\a to c:\a\b would leave the subtree without a
    // parent.
    if (isAtOrBelow(to.key, from.key) || holdsCurrentFolder(from.key) || anyOpenBelow(from.key))
      return fail(kErrorSharingViolation);
    // The entries are copied out first, since adding keys while walking the map could visit them
    // again. Moving c:\a to c:\b turns c:\a\x.txt into c:\b plus \x.txt. Only the top node is
    // renamed, as the leaf names below stay the same.
    std::vector<std::pair<std::string, NodePtr>> moved;
    for (auto& e : state().nodes)
      if (isAtOrBelow(e.first, from.key)) moved.push_back(e);
    removeSubtree(from.key);
    for (auto& e : moved) state().nodes[to.key + e.first.substr(from.key.size())] = e.second;
  } else {
    state().nodes.erase(from.key);
    state().nodes[to.key] = node;
  }
  node->name = to.leaf;
  return true;
}

// All checks come before the first change, so a refused move leaves both source and target as they
// were. The order of the checks decides which error is reported when several apply.
bool moveImpl(const char* operation, const std::string& fromName, const std::string& toName, std::uint32_t flags) {
  Path from;
  NodePtr node;
  if (!lookup(fromName, operation, &from, &node)) return false;
  if (from.root) return fail(kErrorAccessDenied);
  Path to;
  std::uint32_t error = 0;
  if (!parsePath(toName, &to, &error)) return fail(error);
  if (to.root) return fail(kErrorAccessDenied);
  if (!parentOf(to)) return fail(kErrorPathNotFound);
  if (!node->folder && !sharingAllowsDelete(node)) return fail(kErrorSharingViolation);
  NodePtr existing = findNode(to);
  // existing equals node when the two names differ only in letter case. That is a plain rename and
  // needs no replace flag.
  if (existing && existing != node) {
    if (!(flags & kMoveFileReplaceExisting)) return fail(kErrorAlreadyExists);
    if (existing->folder || node->folder || (existing->attributes & kAttrReadOnly)) return fail(kErrorAccessDenied);
    if (nodeInUse(existing)) return fail(kErrorSharingViolation);
  }
  // Between drives a move is a copy followed by a delete, so it takes a file and the copy-allowed
  // flag. Here any open handle blocks it, even one that shares delete.
  if (from.drive != to.drive) {
    if (node->folder || !(flags & kMoveFileCopyAllowed)) return fail(kErrorNotSameDevice);
    if (nodeInUse(node)) return fail(kErrorSharingViolation);
  }
  if (existing && existing != node) state().nodes.erase(to.key);
  return moveNode(from, node, to);
}

}  // namespace

// Returns kInvalidAttributes on failure. The link target is stored without a trailing separator,
// so the call on it does not take the link branch a second time.
std::uint32_t getFileAttributes(const std::string& path) {
  Path p;
  NodePtr node;
  if (!lookup(path, "getFileAttributes", &p, &node)) return kInvalidAttributes;
  // As on Windows, a trailing separator reads a link's name through the
  // link: the attributes are those of the folder it leads to.
  if (!node->linkTarget.empty() && (path.back() == '\\' || path.back() == '/'))
    return getFileAttributes(node->linkTarget);
  if (node->folder) return node->attributes | kAttrDirectory;
  // A file with no attribute bits stored is reported as normal, so a caller does not see 0.
  return node->attributes ? node->attributes : kAttrNormal;
}

bool setFileAttributes(const std::string& path, std::uint32_t attributes) {
  Path p;
  NodePtr node;
  if (!lookup(path, "setFileAttributes", &p, &node)) return false;
  // Normal is not stored: it stands for "no other bit" and getFileAttributes adds it back when the
  // stored value is 0.
  std::uint32_t a = attributes & kSettableAttributes & ~kAttrNormal;
  node->attributes = node->folder ? (a | kAttrDirectory) : a;
  return true;
}

bool deleteFile(const std::string& path) {
  Path p;
  NodePtr node;
  if (!lookup(path, "deleteFile", &p, &node)) return false;
  // The read-only check comes before the sharing check, so a read-only file that is also open
  // reports access denied.
  if (node->folder || (node->attributes & kAttrReadOnly)) return fail(kErrorAccessDenied);
  if (!sharingAllowsDelete(node)) return fail(kErrorSharingViolation);
  state().nodes.erase(p.key);
  return true;
}

// Without the replace flag an existing target makes the move fail, while the copy flag lets files
// change drive.
bool moveFile(const std::string& from, const std::string& to) {
  return moveImpl("moveFile", from, to, kMoveFileCopyAllowed);
}

bool moveFileEx(const std::string& from, const std::string& to, std::uint32_t flags, bool* available) {
  bool present = !functionMissing("MoveFileExA");
  // Reported before any other check, so the caller can tell a missing function from a failed move.
  // available may be null.
  if (available) *available = present;
  if (!present) return fail(kErrorCallNotImplemented);
  if (flags & kMoveFileDelayUntilReboot) {
    // A move at restart cannot copy between drives, so the two flags exclude each other.
    if (flags & kMoveFileCopyAllowed) return fail(kErrorInvalidParameter);
    Path p;
    std::uint32_t error = 0;
    // Only the name is parsed here. Neither the source nor the target has to exist when the move
    // is scheduled.
    if (!parsePath(from, &p, &error)) return fail(error);
    if (injected("moveFileEx", p.display)) return false;
    return scheduleAtRestart(p, to, flags);
  }
  // An empty target means deletion, which is accepted only together with the delay flag handled
  // above.
  if (to.empty()) return fail(kErrorInvalidParameter);
  return moveImpl("moveFileEx", from, to, flags);
}

bool copyFile(const std::string& fromName, const std::string& toName, bool failIfExists) {
  Path from;
  NodePtr node;
  if (!lookup(fromName, "copyFile", &from, &node)) return false;
  if (node->folder) return fail(kErrorAccessDenied);
  // Reading the source needs read sharing from each handle already open on it.
  for (auto& e : state().handles)
    if (e.second.kind == HandleKind::File && e.second.node == node && !(e.second.share & kShareRead))
      return fail(kErrorSharingViolation);
  Path to;
  std::uint32_t error = 0;
  if (!parsePath(toName, &to, &error)) return fail(error);
  if (!parentOf(to)) return fail(kErrorPathNotFound);
  NodePtr target = findNode(to);
  // Both names lead to one node, so this is a copy of a file onto itself.
  if (target == node) return fail(kErrorSharingViolation);
  if (target) {
    if (failIfExists) return fail(kErrorFileExists);
    if (target->folder || (target->attributes & kAttrReadOnly)) return fail(kErrorAccessDenied);
    if (nodeInUse(target)) return fail(kErrorSharingViolation);
  } else {
    target = makeNode(to, false);
  }
  // An overwritten target keeps its node, name and creation time. The write time comes from the
  // source, and the archive bit is set whatever the source had.
  target->data = node->data;
  target->attributes = node->attributes | kAttrArchive;
  target->written = node->written;
  target->hasVersion = node->hasVersion;
  target->version = node->version;
  target->versionStrings = node->versionStrings;
  return true;
}

bool createDirectory(const std::string& path) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return fail(error);
  if (injected("createDirectory", p.display)) return false;
  // A root cannot be created: access denied if the drive exists, path not found if it does not.
  if (p.root) return fail(state().drives.count(p.drive) ? kErrorAccessDenied : kErrorPathNotFound);
  if (findNode(p)) return fail(kErrorAlreadyExists);
  if (!parentOf(p)) return fail(kErrorPathNotFound);
  makeNode(p, true);
  return true;
}

bool removeDirectory(const std::string& path) {
  Path p;
  NodePtr node;
  if (!lookup(path, "removeDirectory", &p, &node)) return false;
  if (!node->folder) return fail(kErrorDirectory);
  if (p.root || (node->attributes & kAttrReadOnly)) return fail(kErrorAccessDenied);
  // A folder must be empty, so erasing its single key cannot leave children without a parent.
  if (!childKeys(p.key).empty()) return fail(kErrorDirNotEmpty);
  if (holdsCurrentFolder(p.key)) return fail(kErrorSharingViolation);
  state().nodes.erase(p.key);
  return true;
}

bool setCurrentDirectory(const std::string& path) {
  Path p;
  NodePtr node;
  if (!lookup(path, "setCurrentDirectory", &p, &node)) return false;
  if (!node->folder) return fail(kErrorDirectory);
  // Stored without a trailing separator, so a root is kept as "C:". parseName relies on this form
  // when it cuts off the drive.
  state().currentDir = p.display;
  return true;
}

std::string getCurrentDirectory() {
  const std::string& cwd = state().currentDir;
  // Two characters mean a bare drive, which is returned as "C:\" because "C:" alone names the
  // current folder on that drive.
  return cwd.size() == 2 ? cwd + "\\" : cwd;
}

std::string getFullPathName(const std::string& path) {
  Path p;
  std::uint32_t error = 0;
  // Uses parseName rather than parsePath, so folder links stay in the result and nothing has to
  // exist.
  if (!parseName(path, &p, &error)) return fail(error), std::string();
  return p.root ? p.display + "\\" : p.display;
}

std::string getShortPathName(const std::string& path) {
  Path p;
  NodePtr node;
  if (!lookup(path, "getShortPathName", &p, &node)) return std::string();
  // The table is searched by the path as the caller wrote it, in lower case, so another spelling
  // of the same file finds no entry. Without an entry the input is returned unchanged.
  auto it = state().shortNames.find(lower(path));
  return it == state().shortNames.end() ? path : it->second;
}

std::string getWindowsDirectory() { return state().machine.windowsDir; }
std::string getSystemDirectory() { return state().machine.systemDir; }

std::string getTempPath() {
  if (injected("getTempPath", state().machine.tempPath)) return std::string();
  return state().machine.tempPath;
}

// With unique 0 it searches for a free number and creates an empty file. With a nonzero unique it
// only builds the name and neither checks nor creates it: folder C:\t, prefix "setup" and unique
// 0x1A give C:\t\set1A.tmp.
std::string getTempFileName(const std::string& folder, const std::string& prefix, std::uint32_t unique) {
  Path dir;
  NodePtr node;
  if (!lookup(folder, "getTempFileName", &dir, &node)) {
    if (getLastError() == kErrorFileNotFound) setLastError(kErrorPathNotFound);  // the file's folder is missing
    return std::string();
  }
  if (!node->folder) return fail(kErrorDirectory), std::string();
  std::string base = folder;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += "\\";
  base += prefix.substr(0, 3);
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    // The counter lives in the shared state, so later calls go on from the last number. It wraps
    // at 16 bits, and 0 is skipped because it is the request for an automatic number.
    std::uint32_t number = unique ? unique & 0xFFFF : (++state().tempCounter & 0xFFFF);
    if (number == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    std::string name = base + hex + ".tmp";
    if (unique) return name;
    Path p;
    std::uint32_t error = 0;
    if (!parsePath(name, &p, &error)) return fail(error), std::string();
    // Any node with that name counts as taken, folders included.
    if (findNode(p)) continue;
    makeNode(p, false);
    return name;
  }
  return fail(kErrorFileExists), std::string();
}

}  // namespace plat
