#include "builder/file_glob.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "builder/host_files.h"
#include "builder/name_pattern.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty() && part != ".") out.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?[") != std::string::npos; }

// Segments against segments as a wildcard matches letters, "**" standing
// for any run of folders: after a mismatch only the latest "**" takes one
// more folder, which finds every match an earlier one could, so a pattern
// of many "**" costs pattern length times path depth instead of a search
// that grows with every "**".
bool matchSegments(const std::vector<std::string>& pattern, const std::vector<std::string>& path) {
  const std::size_t none = pattern.size() + 1;
  std::size_t p = 0, i = 0;
  std::size_t star = none, resume = 0;  // pattern after the latest "**", and the folder it takes next
  while (i < path.size()) {
    if (p < pattern.size() && pattern[p] == "**") {
      star = ++p;
      resume = i;
    } else if (p < pattern.size() && nameMatches(pattern[p], path[i])) {
      ++p;
      ++i;
    } else if (star != none) {
      p = star;
      i = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == "**") ++p;
  return p == pattern.size();
}

// Number of fixed leading folders: segments before the last one that hold
// no wildcard.
std::size_t fixedCount(const std::vector<std::string>& parts) {
  std::size_t n = 0;
  while (n + 1 < parts.size() && !hasWildcard(parts[n])) ++n;
  return n;
}

std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (out.empty() ? "" : "/") + parts[i];
  return out;
}

}  // namespace

std::string globRoot(const std::string& pattern) {
  const std::vector<std::string> parts = segments(pattern);
  return join(parts, 0, fixedCount(parts));
}

bool globMatches(const std::string& pattern, const std::string& relative) {
  return matchSegments(segments(pattern), segments(relative));
}

std::vector<GlobMatch> findFiles(const std::string& baseDir, const std::string& pattern) {
  std::vector<GlobMatch> out;
  const std::vector<std::string> parts = segments(pattern);
  const std::size_t fixed = fixedCount(parts);
  const std::string root = join(parts, 0, fixed);
  const std::string rest = join(parts, fixed, parts.size());
  const fs::path start = hostPath(baseDir) / hostPath(root);
  std::error_code ec;
  if (!hasWildcard(rest)) {
    const fs::path file = start / hostPath(rest);
    if (fs::is_regular_file(file, ec)) out.push_back({utf8Path(file), rest});
    return out;
  }
  if (!fs::is_directory(start, ec)) return out;
  for (fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string relative = utf8GenericPath(fs::relative(it->path(), start, ec));
    if (globMatches(rest, relative)) out.push_back({utf8Path(it->path()), relative});
  }
  std::sort(out.begin(), out.end(), [](const GlobMatch& a, const GlobMatch& b) { return a.relative < b.relative; });
  return out;
}

}  // namespace builder
