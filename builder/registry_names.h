// Registry key names as project files give them.
//
// The installer opens and creates these keys by name, and the uninstaller
// deletes the product's keys with everything below them. An empty part in
// a name ("\", "Vendor\", "a\\b") leaves the registry functions to open the
// key above the one the project meant: a publisher's whole key, or a root
// key itself, which the uninstaller would then remove.
#pragma once

#include <string>

namespace builder {

// Why `key` (key names joined by "\") does not name one key exactly: it is
// a lone backslash, begins or ends with one, or holds two in a row. "" when
// every part is there; an empty `key` is the caller's to judge.
std::string emptyKeyPartProblem(const std::string& key);

// The same for the key of a value path below a root key ("key\value"; the
// value name after the last backslash may be empty, the key's default
// value): the key must be there, as the installer cannot open a root key
// by this path.
std::string valuePathProblem(const std::string& belowRoot);

}  // namespace builder
