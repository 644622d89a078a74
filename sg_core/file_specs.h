// File specifications: texts of lines of ";"-separated items, each a path
// whose last part may hold the wildcards * and ?, optionally followed by
// " /s" for all sub-folders. The matching is the system's file search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends to `out` every existing file the specification names, each file
// once (paths compared ignoring ASCII letter case; the first listing's case
// is kept). Relative items are taken against `defaultFolder`, itself taken
// against the current folder (the current folder when empty). Items that
// match nothing are skipped silently.
void ResolveFileSpecs(const std::string& specification, std::vector<std::string>& out,
                      const std::string& defaultFolder);

// Lists the files (never folders) matching one item into `list` (cleared
// first): the folder's own files in the system's order, then, when
// recursive (or the item ends in " /s"), each sub-folder's results depth
// first. Returns the total size of the files listed.
std::uint64_t ListFiles(std::vector<std::string>& list, bool recursive, const std::string& item);

// Makes `path` absolute against `base` (an absolute folder, or one that
// begins with "\"): leading "..\" climb the base, "\x" takes the base's
// drive, "D:x" the base's folders on drive D:. True when the path was
// combined with the base; absolute and network paths stay as they are.
bool ResolveRelative(std::string& path, const std::string& base);

// Set by the user interface: handles up to `limit` waiting window messages.
// Every search begins with it (limit kMessagesBeforeSearch), so that a long
// recursive search does not freeze the wizard, while a flood of messages
// cannot hold the search up. May stay null.
constexpr int kMessagesBeforeSearch = 100;
extern void (*fileSearchMessagePump)(int limit);
