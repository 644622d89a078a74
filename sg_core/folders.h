// Folders: existence, creation with parents, removal, recursive deletion,
// and the folders of the running program and the system.
#pragma once

#include <cstdint>
#include <string>

// A folder that exists, even one this process may not enter.
bool DirectoryExists(const std::string& path);
// Creates the folder and every missing parent; true when it exists after.
bool CreateFolderTree(const std::string& path);
// Removes one empty folder (paths of more than 3 characters only).
bool RemoveFolder(const std::string& path);
// Attributes of a junction, symbolic link or mount point.
bool IsReparsePoint(std::uint32_t attributes);
// The path itself is a junction, symbolic link or mount point. Trailing
// separators are dropped first ("C:\" stays): Windows reads "link\"
// through the link, as the folder it leads to, so a folder given as
// "C:\App\" would not show as the link it is. Every link test on a path
// goes through here.
bool IsFolderLink(const std::string& path);
// True when a folder on the path below `root` (root itself not counted) is a
// folder link: a file the installation put in C:\App\Data is not removed
// through a C:\App\Data that has since become a link to someone else's
// folder. Paths outside root are not looked at.
bool LiesBehindFolderLink(const std::string& path, const std::string& root);
// Removes a folder link itself, never what it points to: RemoveDirectory on
// the link, and, where that fails (Wine's Unix symbolic links), DeleteFile
// on it, which also takes only the link.
bool RemoveFolderLink(const std::string& path);
// Deletes everything below the folder and then the folder itself, each
// file with RemoveFile(file, options). Refuses drive roots and the Windows
// folder. A folder link found on the way (or given) is removed as a link
// and never entered, so the files it leads to stay. A failure makes the
// result false but the walk goes on; the first failure's error is left as
// the last error.
bool DeleteFolderTree(const std::string& path, std::uint32_t options = 0);
// The folder exists and lists at least one file or folder.
bool FolderHoldsEntries(const std::string& path);

std::string CurrentDirectory();
std::string ExecutableFolder();
std::string ExecutableName();
std::string WindowsFolder();
