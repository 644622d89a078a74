// The list of things the uninstaller must remove, collected while the
// installation creates them and written into Uninstall.DAT at the end.
#pragma once

#include <string>

#include "sg_core/string_set.h"

// Kinds of entries; each has its own line prefix in Uninstall.DAT.
enum UninstallEntryKind : int {
  kUninstallFile = 0,      // a plain full path
  kUninstallFolder = 1,    // "~" + full path
  kUninstallClassKey = 2,  // "!" + key path below HKEY_CLASSES_ROOT
};

// The entry lines, each ending in CR LF, in the order they were recorded.
extern std::string uninstallEntries;
// Folder and class-key entries already recorded, upper-cased (ASCII), so a
// folder created twice (or named in another letter case) is listed once.
extern StringSet uninstallFolderSet;

// Records one created item for removal. A path of 3 characters or fewer (a
// drive root) is refused; a folder or key that is already listed gives false
// and no line. Files are never de-duplicated. True when a line was added.
bool addUninstallEntry(const std::string& path, int kind);
// Empties the list and the folder set (the uninstaller starts a fresh list
// for the files it failed to remove).
void clearUninstallEntries();
