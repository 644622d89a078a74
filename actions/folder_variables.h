// Folder variables such as "%InstallDir%" in the texts of the settings, and
// the lookups of the well-known folders behind them.
//
// Every lookup computes its value afresh from its sources, the first
// non-empty one winning, and never fails: the last source is always a fixed
// text, a folder derived from the Windows folder, or another variable.
#pragma once

#include <cstddef>
#include <string>

// Replaces the folder variables of `text` in place, then expands the
// environment variables left in it. True when the environment expansion
// succeeded (the text then keeps the result of the variable pass when it
// did not); callers usually ignore the result.
bool ExpandFolderVariables(std::string& text);

// The folder variables in the order ExpandFolderVariables replaces them.
struct FolderVariable {
  const char* name;  // with its two percent signs
  std::string (*value)();
};
extern const FolderVariable kFolderVariables[];
extern const std::size_t kFolderVariableCount;

// Replaces every occurrence of `name` (ASCII letter case ignored, left to
// right, without overlap) by `value`; inserted text is not searched again.
// True when something was replaced.
bool ReplaceIgnoringCase(std::string& text, const std::string& name, const std::string& value);

// --- Sources -------------------------------------------------------------
// The shell's folder for a CSIDL number ("" when the shell cannot tell).
std::string SpecialFolderPath(int csidl);
// A value of "...\Explorer\Shell Folders" of HKLM (allUsers) or HKCU.
std::string ShellFoldersValue(const std::string& name, bool allUsers);
// A value of HKLM "Software\Microsoft\Windows\CurrentVersion".
std::string CurrentVersionValue(const std::string& name);
// A registry folder text without its one trailing backslash (unless it is
// a drive root such as C:\).
std::string WithoutRegistryBackslash(const std::string& text);
// A text value under HKEY_LOCAL_MACHINE; "" when the key or value is missing.
std::string MachineRegistryText(const std::string& key, const std::string& name);
// The path without its last part and then one trailing backslash
// (C:\A\B\C gives C:\A\B); "" for a path without a backslash.
std::string ParentFolder(const std::string& path);

// --- One lookup per folder variable ----------------------------------------
std::string AppDataAllDir();
std::string AppDataDir();
std::string BootDrive();  // letter and colon, C: when unknown
std::string CommonDir();
std::string DesktopAllDir();
std::string DesktopDir();
std::string DeviceDir();
std::string DocumentAllDir();
std::string DocumentDir();
std::string FavoritesAllDir();
std::string FavoritesDir();
std::string FontDir();
std::string InetpubDir();
std::string InstallDirFolder();
std::string InstallDrive();    // letter and colon, or ""
std::string InstallerDir();
std::string InstallerDrive();  // the letter alone, or ""
std::string InstallerFilename();
std::string InstallerFilepath();
std::string MediaDir();
std::string ProgramsDir();
std::string SharedDirFolder();
std::string SMProgramsAllDir();
std::string SMProgramsDir();
std::string StartMenuAllDir();
std::string StartMenuDir();
std::string StartupAllDir();
std::string StartupDir();
std::string SystemDir();
std::string TempDir();  // without a trailing backslash
std::string UninstallDirFolder();
std::string ProductVersionText();
std::string WinDir();

// Sets the settings reader's folder hooks (Common Files and Program Files
// folders, folder-variable expansion); called at start-up before the
// settings are read.
void registerFolderVariableServices();
