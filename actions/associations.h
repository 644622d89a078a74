// File-type associations made by the installation.
#pragma once

#include <string>

// One "extension~!~type~!~verb\r\n" line per attempted association; the
// uninstall data file carries them to the uninstaller.
extern std::string associationLines;

// Registers the file types of the settings for this installation.
void RegisterAssociations();

class RegistryKey;
// The value that keeps a replaced default: the name of the installation
// (the uninstall record's key, or the product name) + " Backup" without
// backslashes, CR, LF and tabs.
std::string AssociationBackupName(const std::string& product);
// Sets the key's default value to `text`; a different, non-blank old value
// (letter case ignored) is kept first in the value `backupName`, so that
// installing twice never overwrites the user's value with the product's.
bool SetWithBackup(RegistryKey& key, const std::string& text, const std::string& backupName);
