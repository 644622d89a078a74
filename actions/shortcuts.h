// Shortcuts of the installation.
#pragma once

// Adds the uninstaller's desktop link and the log link when their bits are
// set, makes every link of the list, then the uninstaller's start-menu and
// data-folder links and the drive-root link.
void CreateShortcuts();
// A desktop link was attempted (the desktop is then refreshed).
extern bool desktopLinkAttempted;
// Tells the shell that the desktop changed.
void RefreshDesktop(bool allUsers);
