// File-type associations made by the installation.
#pragma once

#include <string>

// One "extension~!~type~!~verb\r\n" line per attempted association; the
// uninstall data file carries them to the uninstaller.
extern std::string associationLines;

// Registers the file types of the settings for this installation.
void RegisterAssociations();
