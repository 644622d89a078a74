// Shortcuts of the installation: every link comes from one ShortcutRecord,
// so that all kinds share the preparation of target, arguments, working
// folder and icon.
#pragma once

#include <string>
#include <vector>

#include "archive/file_record.h"
#include "archive/settings.h"

// Records added during extraction for installed files (after the settings'
// own Shortcuts, before the uninstaller and log links).
extern std::vector<ShortcutRecord> shortcutList;
// A desktop link was attempted (the desktop is then refreshed).
extern bool desktopLinkAttempted;

// Adds the uninstaller's desktop link and the log link when their bits are
// set, makes every link of the list, then the uninstaller's start-menu and
// data-folder links and the drive-root link.
void CreateShortcuts();
// Tells the shell that the desktop changed.
void RefreshDesktop(bool allUsers);

// The record of an installed file that asks for a shortcut.
ShortcutRecord FileShortcut(const FileRecordFields& record, const std::string& target);
// Fills in a record before its links are made: folder variables in the
// arguments and working folder, a missing or absent working folder becomes
// installDir, the ~"program" form of the arguments, the target's folder
// variables (ExpandTarget), the default name (language string 38), and
// the icon resolved against the uninstall folder.
void PrepareShortcut(ShortcutRecord& record);
// The working folder a link gets: trimmed, one trailing backslash removed,
// but a drive stays a root (C: becomes C:\).
std::string LinkWorkingFolder(const std::string& folder);
// Appends ".LNK" unless the path holds ".lnk" anywhere (letter case ignored).
std::string LinkFileName(const std::string& link);

// Creates one link file (its folder with all parents too). `link` gets the
// ".LNK" ending as the link was attempted.
bool CreateShellLink(std::string& link, const std::string& target, const std::string& arguments,
                     const std::string& workingFolder, const std::string& icon);

struct StartMenuLinkResult {
  bool ok = false;
  std::string link;
  std::string secondLink;  // the current user's copy on Windows 95/98, else ""
};
StartMenuLinkResult StartMenuLink(const std::string& relativePath, const std::string& target,
                                  const std::string& arguments, const std::string& workingFolder,
                                  const std::string& icon, bool allUsers);
