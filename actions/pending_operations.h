// The system's list of operations waiting for the next restart: adding a
// replacement or a deletion, and dropping the entries that would undo what
// this installation has just written.
#pragma once

#include <string>
#include <vector>

#include "sg_core/string_set.h"

// Lower-cased (A-Z only) targets of every file written directly during this
// installation; files parked for a restart are not in it.
extern StringSet writtenFiles;

// Moves `source` over `target` at the next restart (the file layer's
// restart rename: MoveFileExA on NT, the wininit.ini method where that
// fails and wininit.exe is there, or on old Windows).
bool ReplaceAtRestart(const std::string& source, const std::string& target);
// Deletes `path` at the next restart, the same way.
bool DeleteAtRestart(const std::string& path);

// Tells the registry change hooks that the list of pending operations is
// about to change (a rollback must give back the list as it was).
void NotePendingOperationsChange();

// Drops every pending deletion of a file in `files` (lower-cased paths) and
// every pending replacement whose target is one of them (deleting the
// replacement's temporary file). `log`, when given, receives a line per
// examined entry.
void ForgetPendingOperations(const StringSet& files, std::string* log);

// The walk of ForgetPendingOperations over the entries of the value, pure
// text work: `entries` is the list of strings (completed to pairs), files
// whose replacement is dropped are added to `recycle`. True when a pair
// was removed.
bool DropPendingEntries(std::vector<std::string>& entries, const StringSet& files, std::string* log,
                        std::vector<std::string>* recycle);
// "\??\C:\x" -> "C:\x": the native prefix and replace marker removed.
std::string WithoutPendingPrefix(const std::string& path);
// A REG_MULTI_SZ value's data as strings, and back.
std::vector<std::string> SplitMultiString(const std::string& data);
std::string JoinMultiString(const std::vector<std::string>& entries);
