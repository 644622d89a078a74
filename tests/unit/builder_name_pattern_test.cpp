// The file sets' name matcher against the C library's fnmatch (with
// FNM_PERIOD), which it stands in for on systems that have none.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <string>

#include "builder/name_pattern.h"

namespace {

struct NameCase {
  const char* pattern;
  const char* name;
  bool matches;
};

const NameCase kNameCases[] = {
    {"*", "a.txt", true},
    {"*.txt", "a.txt", true},
    {"*.txt", "a.txt.bak", false},
    {"*", "", true},
    {"?", "", false},
    {"a?c", "abc", true},
    {"a?c", "ac", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXbYY", false},
    {"**", "x", true},
    // Hidden names need a written dot.
    {"*", ".hidden", false},
    {"?hidden", ".hidden", false},
    {"[.]hidden", ".hidden", false},
    {".*", ".hidden", true},
    {"*.*", "a.b", true},
    {"x*", "x.y", true},
    // Sets and ranges.
    {"[abc].txt", "b.txt", true},
    {"[abc].txt", "d.txt", false},
    {"[a-c]x", "bx", true},
    {"[a-c]x", "dx", false},
    {"[!a-c]x", "dx", true},
    {"[!a-c]x", "ax", false},
    {"[^a]", "b", true},
    {"[]]", "]", true},
    {"[]a]", "a", true},
    {"[a-]", "-", true},
    {"[", "[", true},
    {"[ab", "[ab", true},
    {"[ab", "a", false},
    // A backslash takes the next character as it is.
    {"\\*", "*", true},
    {"\\*", "a", false},
    {"a\\?", "a?", true},
    {"[\\]]", "]", true},
    // Bytes as they are: UTF-8 names, case kept.
    {"M\xC3\xBC*", "M\xC3\xBCller.txt", true},
    {"m*", "Mueller", false},
    {"?", "\xC3\xBC", false},
    {"??", "\xC3\xBC", true},
};

TEST(BuilderNamePattern, AgreesWithFnmatch) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " name " + c.name);
    EXPECT_EQ(builder::nameMatches(c.pattern, c.name), c.matches);
    EXPECT_EQ(fnmatch(c.pattern, c.name, FNM_PERIOD) == 0, c.matches);
  }
}

}  // namespace
