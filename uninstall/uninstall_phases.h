// The phases of the uninstallation that undo one kind of change each.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "uninstall/uninstall_data.h"

// The names a backup value of this installation may have, in the order they
// are tried: after the product name (older installations), then after the
// record's key (see AssociationBackupName).
using BackupNames = std::vector<std::string>;
BackupNames associationBackupNames(const std::string& productName, const std::string& recordName);
// Restores the types' and extensions' previous values from their backups
// (with their own registry type) and deletes what only this product used.
// Lines that say what the installation created lose exactly that; lines of
// earlier versions count a default without a backup as the product's.
// Lines whose keys are empty or have empty parts are passed over.
void undoAssociations(const std::vector<AssociationEntry>& entries, const BackupNames& backupNames);

// The "title" "file" pairs of the ProductFonts value; a doubled quote
// inside a token is one quote.
std::vector<std::pair<std::string, std::string>> parseFontList(const std::string& text);
// Removes the fonts (asking first when `ask`); true when one was removed.
bool removeFonts(const std::string& fontList, bool ask);

// The items of the SharedFiles value: path and marker (0 for none).
struct SharedItem {
  std::string path;
  char marker = 0;  // '^' component, ' ' kept, '\xA9' type library
};
std::vector<SharedItem> parseSharedFiles(const std::string& text);
// Releases this product's references; false when SharedDLLs is missing.
void releaseSharedFiles(const std::string& text, bool ask);

// Deletes Software\<productRegistry> below the root and then its parents
// that became empty.
void deleteProductKey(std::uintptr_t root, const std::string& productRegistry);

// Removes the firewall exceptions of the rule lines.
void removeFirewallRules(const std::vector<std::string>& lines);

// Deletes a key with all its subkeys (depth first); true when it is gone.
bool deleteKeyTree(std::uintptr_t root, const std::string& path);
// True when the key has neither subkeys nor values.
bool keyIsEmpty(std::uintptr_t key);
