// The builder's file-set patterns: "*" and "?" within a folder or file
// name, "**" for any number of folders, names starting with a dot only
// where the pattern writes the dot.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <string>
#include <vector>

#include "builder/file_glob.h"

namespace {

struct GlobCase {
  const char* pattern;
  const char* relative;
  bool matches;
};

TEST(FileGlob, MatchesSegmentsAndAnyRunOfFolders) {
  const GlobCase cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "sub/a.txt", false},
      {"**/*.txt", "a.txt", true},
      {"**/*.txt", "sub/deeper/a.txt", true},
      {"**/*.txt", "sub/a.dat", false},
      {"sub/**", "sub", true},
      {"sub/**", "sub/a/b", true},
      {"sub/**", "other/a", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "a/x/y/b/c", false},
      {"a/**/b/**/c", "a/x/b/y/z/c", true},
      {"a/**/b/**/c", "a/x/c/y/b", false},
      {"a/**/**/b", "a/b", true},
      {"**", "", true},
      {"?.txt", "ab.txt", false},
      {"[ab].txt", "b.txt", true},
      {"./sub/*.txt", "sub/a.txt", true},
      {"*", ".hidden", false},
      {".*", ".hidden", true},
      {"**/.hidden", "sub/.hidden", true},
  };
  for (const GlobCase& c : cases)
    EXPECT_EQ(builder::globMatches(c.pattern, c.relative), c.matches) << c.pattern << " / " << c.relative;
}

// The "**" rule stated plainly, trying every number of folders; slow on
// many "**", which is why the builder does not work this way.
bool plainMatch(const std::vector<std::string>& pattern, std::size_t p, const std::vector<std::string>& path,
                std::size_t i) {
  if (p == pattern.size()) return i == path.size();
  if (pattern[p] == "**") {
    for (std::size_t k = i; k <= path.size(); ++k)
      if (plainMatch(pattern, p + 1, path, k)) return true;
    return false;
  }
  return i < path.size() && fnmatch(pattern[p].c_str(), path[i].c_str(), FNM_PERIOD) == 0 &&
         plainMatch(pattern, p + 1, path, i + 1);
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

// Every list of one to four segments from a small set.
std::vector<std::vector<std::string>> sequences(const std::vector<std::string>& alphabet) {
  std::vector<std::vector<std::string>> all = {{}}, out;
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::vector<std::string>> longer;
    for (const std::vector<std::string>& s : all)
      if (s.size() + 1 == static_cast<std::size_t>(length))
        for (const std::string& a : alphabet) {
          longer.push_back(s);
          longer.back().push_back(a);
        }
    all.insert(all.end(), longer.begin(), longer.end());
  }
  for (const std::vector<std::string>& s : all)
    if (!s.empty()) out.push_back(s);
  return out;
}

TEST(FileGlob, AgreesWithThePlainRuleOnEveryShortPattern) {
  const std::vector<std::vector<std::string>> patterns = sequences({"a", "b", "*", "**"});
  const std::vector<std::vector<std::string>> paths = sequences({"a", "b"});
  for (const std::vector<std::string>& pattern : patterns)
    for (const std::vector<std::string>& path : paths)
      EXPECT_EQ(builder::globMatches(join(pattern), join(path)), plainMatch(pattern, 0, path, 0))
          << join(pattern) << " / " << join(path);
}

// Many "**" in front of a name the path lacks: each one costs one pass
// now, so this finishes at once instead of trying every split.
TEST(FileGlob, ManyAnyFolderRunsFinish) {
  std::string pattern, deep;
  for (int i = 0; i < 30; ++i) pattern += "**/";
  for (int i = 0; i < 40; ++i) deep += "d/";
  EXPECT_FALSE(builder::globMatches(pattern + "x.txt", deep + "y.txt"));
  EXPECT_TRUE(builder::globMatches(pattern + "y.txt", deep + "y.txt"));
  EXPECT_TRUE(builder::globMatches(pattern + "d/**/d/y.txt", deep + "y.txt"));
}

}  // namespace
