// File-type associations made by the installation.
#pragma once

#include <string>

// One "extension~!~type~!~verb~!~created\r\n" line per attempted
// association (see AssociationEntry); the uninstall data file carries them
// to the uninstaller.
extern std::string associationLines;

// Registers the file types of the settings for this installation.
void RegisterAssociations();

class RegistryKey;
// The value that keeps a replaced default: the name of the installation
// (the uninstall record's key, or the product name) + " Backup" without
// backslashes, CR, LF and tabs.
std::string AssociationBackupName(const std::string& product);
// Sets the key's default value to `text` (REG_SZ); an old value that is not
// exactly that is kept first, with its type, in the value `backupName`
// unless that holds a backup already, so that neither a second association
// of the same type nor a second installation overwrites the user's value
// with the product's. `created` (may be null): there was no default value
// before. `ours`: the value there is the product's own (an earlier
// installation's), so it is replaced without a backup.
bool SetWithBackup(RegistryKey& key, const std::string& text, const std::string& backupName,
                   bool* created = nullptr, bool ours = false);
