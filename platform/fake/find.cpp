// Folder listings of the fake file system (FindFirstFile / FindNextFile),
// with the wildcard rules of Windows.
#include "platform/fake/state.h"
#include "platform/files.h"

namespace plat {

using namespace fake::detail;

namespace {

// One pass with a single resume point: after a mismatch only the latest
// "*" takes one more letter, which finds every match an earlier "*" could
// (a later star can absorb whatever the earlier one would have), so a
// pattern of many stars costs pattern length times name length, never an
// exponential search.
bool globMatch(const char* p, const char* n) {
  const char* star = nullptr;    // pattern just after the latest "*"
  const char* resume = nullptr;  // name letter that "*" takes next
  while (*n != '\0') {
    if (*p == '*') {
      star = ++p;
      resume = n;
    } else if (*p != '\0' && (*p == '?' || *p == *n)) {
      ++p;
      ++n;
    } else if (star) {
      p = star;
      n = ++resume;
    } else {
      return false;
    }
  }
  // A name that has ended still matches trailing "?", "*" and ".", so "a.*"
  // and "a?" find "a". Taking more letters into the latest "*" would only
  // leave more of the pattern over, so there is nothing to retry here.
  for (; *p; ++p)
    if (*p != '?' && *p != '*' && *p != '.') return false;
  return true;
}

}  // namespace

// "*.*" is everything; a pattern ending in "." matches names without an
// extension; letter case never matters.
static bool wildcardMatch(const std::string& pattern, const std::string& name) {
  std::string p = lower(pattern), n = lower(name);
  if (p == "*" || p == "*.*") return true;
  // "." and ".." answer patterns made of stars and dots only.
  if (n == "." || n == "..") return p == n || (p.find('*') != std::string::npos && p.find_first_not_of("*.") == std::string::npos);
  if (p.size() > 1 && p.back() == '.' && p != "..") {
    if (n.find('.') != std::string::npos) return false;
    p.pop_back();
  }
  return globMatch(p.c_str(), n.c_str());
}

namespace {

FindData entry(const std::string& name, const Node& node) {
  FindData d;
  d.attributes = node.folder ? node.attributes | kAttrDirectory : (node.attributes ? node.attributes : kAttrNormal);
  d.creationTime = node.created;
  d.lastAccessTime = node.accessed;
  d.lastWriteTime = node.written;
  std::uint64_t size = node.folder ? 0 : node.data.size();
  d.sizeHigh = static_cast<std::uint32_t>(size >> 32);
  d.sizeLow = static_cast<std::uint32_t>(size);
  d.name = name;
  d.shortName = "";
  return d;
}

}  // namespace

Handle findFirstFile(const std::string& pattern, FindData* out) {
  std::string s = pattern;
  for (char& c : s)
    if (c == '/') c = '\\';
  std::size_t cut = s.find_last_of('\\');
  std::string folder, name;
  if (cut != std::string::npos) {
    folder = s.substr(0, cut + 1);
    name = s.substr(cut + 1);
  } else if (s.size() >= 2 && s[1] == ':') {
    folder = s.substr(0, 2);
    name = s.substr(2);
  } else {
    folder = ".";
    name = s;
  }
  if (name.empty()) return fail(kErrorFileNotFound), kInvalidHandle;
  Path dir;
  std::uint32_t error = 0;
  if (!parsePath(folder, &dir, &error)) return fail(error), kInvalidHandle;
  if (injected("findFirstFile", dir.display + "\\" + name)) return kInvalidHandle;
  NodePtr node = findNode(dir);
  // Listing a folder link lists its target.
  if (node && !node->linkTarget.empty() && parsePath(node->linkTarget + "\\", &dir, &error)) node = findNode(dir);
  if (!node || !node->folder) return fail(kErrorPathNotFound), kInvalidHandle;

  HandleObj h;
  h.kind = HandleKind::Find;
  h.path = dir.display + "\\" + name;
  bool wild = name.find_first_of("*?") != std::string::npos;
  if (!dir.root) {
    if (wildcardMatch(name, ".")) h.found.push_back(entry(".", *node));
    if (wildcardMatch(name, "..")) h.found.push_back(entry("..", *state().nodes[dir.parentKey]));
  }
  for (const std::string& key : childKeys(dir.key)) {
    const Node& child = *state().nodes[key];
    bool hit = wild ? wildcardMatch(name, child.name) : lower(name) == lower(child.name);
    if (hit) h.found.push_back(entry(child.name, child));
  }
  if (h.found.empty()) return fail(kErrorFileNotFound), kInvalidHandle;
  *out = h.found[0];
  h.next = 1;
  return newHandle(h);
}

bool findNextFile(Handle search, FindData* out) {
  HandleObj* h = handleOf(search, HandleKind::Find);
  if (!h) return fail(kErrorInvalidHandle);
  if (injected("findNextFile", h->path)) return false;
  if (h->next >= h->found.size()) return fail(kErrorNoMoreFiles);
  *out = h->found[h->next++];
  return true;
}

bool findClose(Handle search) {
  if (!handleOf(search, HandleKind::Find)) return fail(kErrorInvalidHandle);
  state().handles.erase(search);
  return true;
}

}  // namespace plat
