// Matching one file name against one segment of a file set's pattern.
#pragma once

#include <string>

namespace builder {

// Whether `name` matches `pattern`: "*" any run of characters, "?" one
// character, "[abc]", "[a-z]" and "[!a]" (or "[^a]") one character of a set,
// a backslash takes the next character as it is; a "[" without its "]" is
// itself. A name that begins with "." is matched only by a pattern that
// begins with a written "." (hidden files are not picked up by "*"). Bytes
// are compared as they are, so the result is the same on every system.
bool nameMatches(const std::string& pattern, const std::string& name);

}  // namespace builder
