// Deleting and renaming files, now or at the next restart.
//
// Both report through their result and leave a Windows error code as the
// thread's last error.
#pragma once

#include <cstdint>
#include <string>

// RemoveFile options.
enum : std::uint32_t {
  kRemoveKeepReadOnly = 0x1,       // by default the read-only bit is cleared first
  kRemoveAtRestart = 0x2,          // schedule instead of deleting now
  kRemoveRestartIfBusy = 0x10,     // schedule when deleting now fails
  kRemoveToRecycleBin = 0x80,
};
bool RemoveFile(const std::string& name, std::uint32_t options = 0);
// Removes a file a failed write made, leaving the write's error as the last
// error, so that the caller reports why the write failed, not the removal.
void RemoveFileKeepingError(const std::string& name);

// RenameFile options.
enum : std::uint32_t {
  kRenameTargetMustExist = 0x1,   // and is replaced
  kRenameNeverReplace = 0x2,
  kRenameCreateFolder = 0x4,
  kRenameAtRestart = 0x8,         // success leaves ERROR_BUSY as the last error
  kRenameRefuseReadOnly = 0x40,
  kRenameIntoFolder = 0x80,       // target is a folder; the source's name is kept
};
bool RenameFile(const std::string& source, std::uint32_t options, const std::string& target);

// Puts the complete file `source` in the place of `target` in one step
// (MoveFileExA replacing the target), so that the target is at every moment
// either the old file or the new one, never a part of either. A target that
// another program holds is waited for as opening it would be; one still held
// leaves ERROR_SHARING_VIOLATION; a read-only target is refused
// (ERROR_ACCESS_DENIED). Where MoveFileExA does not work (old
// Windows), the old file steps aside under a free name and comes back when
// the new one cannot take its place. On failure both files are as they were.
bool MoveOverFile(const std::string& source, const std::string& target);
