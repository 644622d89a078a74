// Path parsing and the node store of the fake file system, with the
// test-side helpers that read and prepare it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/fake/state.h"

namespace fake {
namespace detail {

static const std::uint32_t kErrorBadNetPath = 53;

// The range test must come first: strchr also matches the terminating NUL, but a NUL character is
// already caught as being below 32.
static bool invalidNameChar(char c) {
  return static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

// Windows drops trailing dots and blanks of the last component.
static std::string trimLast(const std::string& part) {
  // Without this exception "." and ".." would be trimmed to nothing. A name such as "a.txt. ."
  // becomes "a.txt", and "..." becomes empty, which parseName then removes.
  if (part == "." || part == "..") return part;
  std::size_t end = part.size();
  while (end > 0 && (part[end - 1] == '.' || part[end - 1] == ' ')) --end;
  return part.substr(0, end);
}

// A folder link on the way leads the rest of the path to its target, as
// the file system does; the last component is left alone, so that a call
// on the link's own path reaches the link (its attributes, its removal).
static void followFolderLinks(Path& p) {
  // The limit ends the walk when links lead back to each other. The path is then left as the last
  // step made it, with no error.
  for (int hops = 0; hops < 32; ++hops) {
    bool moved = false;
    // Each cut ends a prefix just before a separator, so the last component is never looked up.
    // The same offset is used in key and display, which therefore must have equal length.
    for (std::size_t cut = p.key.find('\\'); cut != std::string::npos; cut = p.key.find('\\', cut + 1)) {
      auto it = state().nodes.find(p.key.substr(0, cut));
      if (it == state().nodes.end() || it->second->linkTarget.empty()) continue;
      // With a link C:\l to D:\t, C:\l\x\f.txt becomes D:\t\x\f.txt. The search then starts again
      // from the front, because the target's own path may pass through another link.
      p.display = it->second->linkTarget + p.display.substr(cut);
      p.key = lower(p.display);
      p.parentKey = p.key.substr(0, p.key.size() - p.leaf.size() - 1);
      moved = true;
      break;
    }
    if (!moved) return;
  }
}

// This is the form to use for looking up nodes. parseName alone gives the name as written, before
// links are followed.
bool parsePath(const std::string& in, Path* out, std::uint32_t* error) {
  if (!parseName(in, out, error)) return false;
  followFolderLinks(*out);
  return true;
}

// Turns any accepted spelling into one absolute form: display keeps the letter case, key is its
// lower-case twin, and neither ends in a separator. It does not check that the drive or the path
// exists. On failure error is set and out is left untouched.
bool parseName(const std::string& in, Path* out, std::uint32_t* error) {
  std::string s = in;
  std::replace(s.begin(), s.end(), '/', '\\');
  if (s.empty()) {
    *error = plat::kErrorPathNotFound;
    return false;
  }
  // The long-path prefix has to go before the next test, which would otherwise take its two
  // backslashes for a network name.
  if (s.compare(0, 4, "\\\\?\\") == 0) s = s.substr(4);
  if (s.compare(0, 2, "\\\\") == 0) {
    *error = kErrorBadNetPath;
    return false;
  }
  const std::string& cwd = state().currentDir;
  char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(cwd[0])));
  std::string rest;
  std::string base;  // folder the rest is relative to, without drive
  if (s.size() >= 2 && s[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) {
      *error = plat::kErrorInvalidName;
      return false;
    }
    char d = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    rest = s.substr(2);
    // With the current folder C:\a, "C:f" means C:\a\f. "D:f" means D:\f, since a current folder
    // is kept for one drive only.
    if (rest.empty() || rest[0] != '\\') base = d == drive ? cwd.substr(2) : "";
    drive = d;
  } else if (s[0] == '\\') {
    rest = s;
  } else {
    base = cwd.substr(2);
    rest = s;
  }
  std::vector<std::string> parts;
  auto split = [&parts](const std::string& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\\', start);
      if (end == std::string::npos) end = text.size();
      std::string part = text.substr(start, end - start);
      if (part == "..") {
        // A ".." at the root is ignored, so C:\..\a is C:\a. Empty parts from doubled or trailing
        // separators and "." parts are skipped below.
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      start = end + 1;
    }
  };
  split(base);
  std::size_t fromBase = parts.size();
  split(rest);
  // Windows drops trailing dots and blanks of the caller's last component.
  if (parts.size() > fromBase) {
    parts.back() = trimLast(parts.back());
    if (parts.back().empty()) parts.pop_back();
  }
  for (const std::string& part : parts) {
    for (char c : part) {
      if (invalidNameChar(c)) {
        *error = plat::kErrorInvalidName;
        return false;
      }
    }
  }

  Path p;
  p.drive = drive;
  p.display = std::string(1, drive) + ":";
  for (const std::string& part : parts) p.display += "\\" + part;
  p.root = parts.empty();
  p.leaf = p.root ? std::string() : parts.back();
  p.key = lower(p.display);
  // The parent key drops the leaf and its separator: c:\a\b.txt with a leaf of five characters
  // gives c:\a. A root has no parent, so the field stays empty.
  if (!p.root) p.parentKey = p.key.substr(0, p.key.size() - p.leaf.size() - 1);

  // A 32-bit program on 64-bit Windows sees SysWOW64 as its system folder.
  const Machine& m = state().machine;
  if (m.wow64 && !state().redirectionDisabled) {
    std::string sys = lower(m.systemDir);
    // Matches the system folder itself or anything below it, but not a folder whose name merely
    // begins the same way.
    if (p.key == sys || p.key.compare(0, sys.size() + 1, sys + "\\") == 0) {
      std::string to = m.windowsDir + "\\SysWOW64";
      p.display = to + p.display.substr(sys.size());
      p.key = lower(p.display);
      // When the path is the system folder itself, its leaf has changed too. It must be corrected
      // before parentKey is cut by the leaf's length, and makeNode would also use it as the node's
      // name.
      if (p.key == lower(to)) p.leaf = "SysWOW64";
      if (!p.root) p.parentKey = p.key.substr(0, p.key.size() - p.leaf.size() - 1);
    }
  }
  *out = p;
  return true;
}

// Rebuilds the path from the node names, looking up each prefix in turn, so a renamed parent shows
// its new name. A prefix without a node keeps its lower-case text from the key.
std::string displayPath(const std::string& key) {
  std::string result;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('\\', start);
    if (end == std::string::npos) end = key.size();
    auto it = state().nodes.find(key.substr(0, end));
    std::string part = it != state().nodes.end() ? it->second->name : key.substr(start, end - start);
    result += (start ? "\\" : "") + part;
    start = end + 1;
  }
  return result;
}

NodePtr findNode(const Path& p) {
  auto it = state().nodes.find(p.key);
  return it == state().nodes.end() ? nullptr : it->second;
}

// Replaces any node already stored under the key and does not check the parent. Callers that must
// keep an existing node or need a parent check first.
NodePtr makeNode(const Path& p, bool folder) {
  auto node = std::make_shared<Node>();
  node->folder = folder;
  node->name = p.root ? p.display : p.leaf;
  node->attributes = folder ? plat::kAttrDirectory : plat::kAttrArchive;
  node->created = node->accessed = node->written = plat::FileTime{state().nowTicks};
  state().nodes[p.key] = node;
  return node;
}

// Returns the keys of direct children only. The map is sorted, so all keys with the prefix stand
// together and the walk can stop at the first one without it; a further separator marks a deeper
// entry.
std::vector<std::string> childKeys(const std::string& folderKey) {
  std::vector<std::string> result;
  const std::string prefix = folderKey + "\\";
  auto& nodes = state().nodes;
  for (auto it = nodes.lower_bound(prefix); it != nodes.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (it->first.find('\\', prefix.size()) == std::string::npos) result.push_back(it->first);
  }
  return result;
}

// True for any file handle on the node, whatever it shares. sharingAllowsDelete is the milder
// test, blocked only by a handle that withholds delete sharing.
bool nodeInUse(const NodePtr& node) {
  for (auto& h : state().handles)
    if (h.second.kind == HandleKind::File && h.second.node == node) return true;
  return false;
}

bool sharingAllowsDelete(const NodePtr& node) {
  for (auto& h : state().handles)
    if (h.second.kind == HandleKind::File && h.second.node == node && !(h.second.share & plat::kShareDelete))
      return false;
  return true;
}

// A handle of another kind is treated like an unknown one. The pointer leads into the handle
// table, so it must not be used after that handle is erased.
HandleObj* handleOf(plat::Handle h, HandleKind kind) {
  auto it = state().handles.find(h);
  if (it == state().handles.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

// Numbers go up in steps of 4 and are not reused here, so a closed handle does not come to mean a
// newer object.
plat::Handle newHandle(HandleObj obj) {
  plat::Handle h = state().nextHandle;
  state().nextHandle += 4;
  state().handles[h] = std::move(obj);
  return h;
}

// Only adds drive C, with 100 GB in total and 50 GB free. It clears nothing itself.
void resetFiles() {
  fake::Drive c;
  c.type = plat::kDriveFixed;
  c.totalBytes = 100ull << 30;
  c.freeBytes = 50ull << 30;
  setDrive('C', c);
}

// A bad path is reported on stderr and comes back with an empty key. Helpers that create nodes
// must check for that, or they would store a node under the empty key.
static Path testPath(const std::string& path) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) std::fprintf(stderr, "fake: bad test path \"%s\"\n", path.c_str());
  return p;
}

// The parent folder's absolute name ("C:\\" rather than the drive-relative "C:").
static std::string parentName(const Path& p) {
  // Needs a path that is not a root, since it cuts off the leaf and one separator.
  std::string parent = p.display.substr(0, p.display.size() - p.leaf.size() - 1);
  return parent.size() == 2 ? parent + "\\" : parent;
}

}  // namespace detail

using namespace detail;

void makeFolder(const std::string& path) {
  Path p = testPath(path);
  // Stops at the first ancestor that already exists, which also ends the recursion. A file found
  // under the name is left as it is.
  if (p.key.empty() || findNode(p)) return;
  if (!p.root) makeFolder(parentName(p));
  // A root node is added only for a drive that has been set up.
  if (!p.root || state().drives.count(p.drive)) makeNode(p, true);
}

void makeFolderLink(const std::string& link, const std::string& target) {
  makeFolder(target);
  Path p = testPath(link);
  if (p.key.empty() || p.root) return;
  makeFolder(parentName(p));
  // Whatever had the link's name is dropped, so the link starts as a fresh folder node.
  state().nodes.erase(p.key);
  NodePtr node = makeNode(p, true);
  node->attributes = plat::kAttrDirectory | plat::kAttrReparsePoint;
  // Stored in display form without a trailing separator, because followFolderLinks appends the
  // rest of the path, separator included.
  node->linkTarget = testPath(target).display;
}

// The key is the path as written, not parsed. It must be spelled as the program will pass it to
// getShortPathName, apart from letter case.
void setShortName(const std::string& path, const std::string& shortName) { state().shortNames[lower(path)] = shortName; }

void putFile(const std::string& path, const std::string& data) {
  Path p = testPath(path);
  if (p.key.empty() || p.root) return;
  makeFolder(parentName(p));
  // An existing file keeps its node, so its attributes, creation time and open handles remain.
  // Only the content and write time change.
  NodePtr node = findNode(p);
  if (!node) node = makeNode(p, false);
  node->data = data;
  node->written = plat::FileTime{state().nowTicks};
}

bool exists(const std::string& path) {
  Path p = testPath(path);
  return !p.key.empty() && findNode(p) != nullptr;
}

bool isFolder(const std::string& path) {
  Path p = testPath(path);
  NodePtr n = p.key.empty() ? nullptr : findNode(p);
  return n && n->folder;
}

// A missing file, a folder and an empty file all give an empty string. Use exists or isFolder to
// tell them apart.
std::string fileContent(const std::string& path) {
  Path p = testPath(path);
  NodePtr n = p.key.empty() ? nullptr : findNode(p);
  return n && !n->folder ? n->data : std::string();
}

// One line per entry in key order: a folder ends in a backslash, a file is followed by its size,
// as in "C:\a\b.txt 5". The named folder itself is not listed, and an empty argument lists all
// drives.
std::string listTree(const std::string& folder) {
  std::string prefix;
  if (!folder.empty()) prefix = testPath(folder).key;
  std::string out;
  for (auto& e : state().nodes) {
    if (!prefix.empty() && e.first.compare(0, prefix.size() + 1, prefix + "\\") != 0) continue;
    if (!out.empty()) out += "\n";
    out += displayPath(e.first);
    if (e.second->folder)
      out += "\\";
    else
      out += " " + std::to_string(e.second->data.size());
  }
  return out;
}

// A path without a node is ignored and creates nothing.
void setFileTimes(const std::string& path, plat::FileTime creation, plat::FileTime lastAccess,
                  plat::FileTime lastWrite) {
  Path p = testPath(path);
  if (NodePtr n = findNode(p)) {
    n->created = creation;
    n->accessed = lastAccess;
    n->written = lastWrite;
  }
}

void setFileVersion(const std::string& path, std::uint32_t ms, std::uint32_t ls,
                    const std::map<std::string, std::string>& strings) {
  Path p = testPath(path);
  if (NodePtr n = findNode(p)) {
    n->hasVersion = true;
    n->version.fileVersionMS = n->version.productVersionMS = ms;
    n->version.fileVersionLS = n->version.productVersionLS = ls;
    n->versionStrings.clear();
    // String names are stored in lower case, so lookups must use lower-case names too. Strings
    // from an earlier call are cleared first.
    for (auto& s : strings) n->versionStrings[lower(s.first)] = s.second;
  }
}

// Plays another program that has the file open, with the given sharing. Returns 0 if there is no
// such node.
plat::Handle holdOpen(const std::string& path, std::uint32_t shareMode) {
  Path p = testPath(path);
  NodePtr n = findNode(p);
  if (!n) return 0;
  HandleObj h;
  h.node = n;
  h.path = p.display;
  h.access = plat::kGenericRead | plat::kGenericWrite;
  h.share = shareMode;
  // Marks the handle as the test's own, so openHandleCount leaves it out and counts just what the
  // program has not closed.
  h.held = true;
  return newHandle(h);
}

void release(plat::Handle held) { state().handles.erase(held); }

std::size_t openHandleCount() {
  std::size_t n = 0;
  for (auto& h : state().handles)
    if (!h.second.held) ++n;
  return n;
}

void setDrive(char letter, const Drive& drive) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  state().drives[d] = drive;
  std::string root = std::string(1, d) + ":";
  // An existing root is kept, so calling this again changes the drive's type or sizes without
  // touching its files.
  if (!state().nodes.count(lower(root))) {
    Path p;
    p.drive = d;
    p.display = root;
    p.key = lower(root);
    p.root = true;
    makeNode(p, true);
  }
}

// A negative count lifts the limit, while 0 is a real limit that leaves no space at all.
void runOutOfSpaceAfter(char letter, std::int64_t bytes) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (bytes < 0)
    state().spaceLeft.erase(d);
  else
    state().spaceLeft[d] = bytes;
}

// Takes away the drive entry and each node on it. Open handles and the current folder are not
// changed.
void removeDrive(char letter) {
  char d = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  state().drives.erase(d);
  std::string key = lower(std::string(1, d) + ":");
  auto& nodes = state().nodes;
  for (auto it = nodes.begin(); it != nodes.end();) {
    if (it->first == key || it->first.compare(0, key.size() + 1, key + "\\") == 0)
      it = nodes.erase(it);
    else
      ++it;
  }
}

}  // namespace fake
