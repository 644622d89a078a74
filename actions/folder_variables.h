// Folder variables such as "%InstallDir%" in the texts of the settings.
#pragma once

#include <string>

// Replaces the folder variables of `text` in place. True when the final
// environment expansion succeeded; callers usually ignore the result.
bool ExpandFolderVariables(std::string& text);
