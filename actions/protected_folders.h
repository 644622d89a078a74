// Folders that are never a product's own: Windows', the program folders
// and the shell's folders of the user and of all users.
//
// The folder page refuses them as an installation folder, whole-folder
// removal leaves them, and the uninstaller's walk up through empty parent
// folders stops at them: an empty Desktop, Startup or Programs folder is
// normal on a new profile, and taking it away would take it from the user.
#pragma once

#include <string>

// True for a drive root, for one of the folders of the table, and for any
// folder that holds one of them (C:\Users holds every profile). Letter
// case, trailing backslashes and "." or ".." parts do not matter.
// The folders are looked up on the first call and kept for the process.
bool IsProtectedFolder(const std::string& folder);
// Drops the kept folders, so that the next call looks them up again: for
// tests, which give the machine other folders between cases.
void ForgetProtectedFolders();
