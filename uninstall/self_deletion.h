// The batch that deletes the uninstaller after the process has ended.
#pragma once

#include <string>

// The batch text: it loops until the executable can be deleted (it stays
// locked while the uninstaller runs), removes the uninstall folder and the
// installation folder when they are empty, and deletes itself. Every path
// is quoted with its percent signs doubled, so any legal folder name
// (blanks, % & ^ ( ) !) names itself.
std::string selfDeletionBatch(const std::string& executable, const std::string& installDir,
                              const std::string& uninstallSubdir, const std::string& batchPath);
// The command that runs the batch: the processor quoted, /v:off, and
// /c with the batch path in two pairs of quotes.
std::string selfDeletionCommandLine(const std::string& processor, const std::string& batchPath);
