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
