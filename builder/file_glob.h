// Finding the files of a file set: a pattern relative to a folder, with "*"
// and "?" inside one path segment and "**" for any number of folders.
#pragma once

#include <string>
#include <vector>

namespace builder {

struct GlobMatch {
  std::string path;      // as found on disk
  std::string relative;  // from the pattern's fixed leading folders, '/'-separated
};

// The fixed leading folders of `pattern` (no wildcard in them), "" for none.
std::string globRoot(const std::string& pattern);

// Regular files under `baseDir` matching `pattern`, sorted by their relative
// path (byte order), so that the result does not depend on the order in
// which the file system lists a folder.
std::vector<GlobMatch> findFiles(const std::string& baseDir, const std::string& pattern);

// Whether a '/'-separated relative path matches '/'-separated pattern segments.
bool globMatches(const std::string& pattern, const std::string& relative);

}  // namespace builder
