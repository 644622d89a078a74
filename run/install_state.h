// State that the phases of one installation hand to each other.
#pragma once

#include <string>

// What the uninstall record of an earlier installation of the product holds.
struct PreviousInstall {
  std::string location;     // InstallLocation (or the InstallDirValue value)
  std::string version;      // DisplayVersion
  std::string sharedFiles;  // SharedFiles
  bool folderHeldFiles = false;  // FolderHeldFiles (missing in older records: false)
  // The location is not empty and names an existing folder.
  bool present = false;
};

// installDir joined with UninstallSubdir, fixed once the installation folder
// is final: the log, Uninstall.DAT and the uninstaller go there.
extern std::string dataFolder;
// Read before the pages, used by the folder step and the shared-file counts.
extern PreviousInstall previousInstall;
// The earlier installation's folder is used again.
extern bool reinstall;
// The installation folder already held files (not this product's) before
// this installation: whole-folder removal must then take only the listed
// files and the listed folders that end up empty. Recorded as
// FolderHeldFiles.
extern bool folderHeldFiles;
// The executable without its archive, written later as the uninstaller.
extern std::string uninstallerImage;
