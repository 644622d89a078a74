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
// Deletes everything below the folder and then the folder itself, each
// file with RemoveFile(file, options). Refuses drive roots and the Windows
// folder. A failure makes the result false but the walk goes on; the first
// failure's error is left as the last error.
bool DeleteFolderTree(const std::string& path, std::uint32_t options = 0);

std::string CurrentDirectory();
std::string ExecutableFolder();
std::string ExecutableName();
std::string WindowsFolder();
