// The batch that deletes the uninstaller after the process has ended.
#pragma once

#include <string>

// The batch text: it loops until the executable can be deleted (it stays
// locked while the uninstaller runs), removes the uninstall folder and the
// installation folder when they are empty, and deletes itself.
std::string selfDeletionBatch(const std::string& executable, const std::string& installDir,
                              const std::string& uninstallSubdir, const std::string& batchPath);
