#include "sg_core/remove_rename.h"

#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "sg_core/change_hooks.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/temp_files.h"
#include "sg_core/wininit.h"

namespace {

constexpr std::uint32_t kRecycleFlags = 0x454;  // FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI
constexpr std::uint32_t kPlatformNt = 2;       // VER_PLATFORM_WIN32_NT

bool isNtPlatform() {
  plat::OsVersion version;
  return plat::getVersionEx(&version) && version.platformId == kPlatformNt;
}

// Windows versions before NT carried out wininit.ini only when their
// wininit.exe was there to read it.
bool hasWininit() { return FileExists(JoinPath(WindowsFolder(), "wininit.exe")); }

bool removeAtRestart(const std::string& name) {
  NoteRestartOperation();
  if (isNtPlatform()) {
    if (plat::moveFileEx(name, std::string(), plat::kMoveFileDelayUntilReboot)) return true;
    std::uint32_t error = plat::getLastError();
    if (!hasWininit()) {
      plat::setLastError(error);
      return false;
    }
  }
  return AddWininitRename("NUL", ShortPathName(name));
}

bool renameAtRestart(const std::string& source, const std::string& target) {
  NoteRestartOperation();
  if (isNtPlatform()) {
    if (plat::moveFileEx(source, target, plat::kMoveFileDelayUntilReboot | plat::kMoveFileReplaceExisting)) {
      plat::setLastError(plat::kErrorBusy);
      return true;
    }
    std::uint32_t error = plat::getLastError();
    if (!hasWininit()) {
      plat::setLastError(error);
      return false;
    }
  }
  if (!AddWininitRename(ShortPathName(target), ShortPathName(source))) return false;
  plat::setLastError(plat::kErrorBusy);
  return true;
}

}  // namespace

bool RemoveFile(const std::string& name, std::uint32_t options) {
  if (IsBlankName(name)) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return false;
  }
  if (!(options & kRemoveAtRestart)) {
    switch (NoteFileRemoval(name, (options & kRemoveToRecycleBin) != 0)) {
      case TakeAway::kTakenAway: return true;
      case TakeAway::kRefused: return false;
      case TakeAway::kNotOurs: break;
    }
  }
  for (;;) {
    if (!(options & kRemoveKeepReadOnly)) SetReadOnly(name, false);
    if (options & kRemoveAtRestart) return removeAtRestart(name);
    if (options & kRemoveToRecycleBin) return plat::shFileDelete(name, kRecycleFlags) == 0;
    if (plat::deleteFile(name)) return true;
    if (!(options & kRemoveRestartIfBusy)) return false;
    std::uint32_t error = plat::getLastError();
    if (error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound) return false;
    options |= kRemoveAtRestart;
  }
}

void RemoveFileKeepingError(const std::string& name) {
  const std::uint32_t error = plat::getLastError();
  RemoveFile(name);
  plat::setLastError(error);
}

bool RenameFile(const std::string& source, std::uint32_t options, const std::string& targetName) {
  if (IsBlankName(source) || IsBlankName(targetName)) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return false;
  }
  if (!FileExists(source)) {
    plat::setLastError(plat::kErrorFileNotFound);
    return false;
  }
  if (source == targetName) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return true;
  }
  std::string target = targetName;
  if (options & kRenameIntoFolder) target = JoinPath(target, FileNamePart(source));
  if ((options & kRenameRefuseReadOnly) && HasReadOnly(target)) {
    plat::setLastError(plat::kErrorAccessDenied);
    return false;
  }
  // A change of letter case only renames the file itself: deleting "the
  // target" would delete the source.
  bool removeTarget = false;
  if (!EqualsIgnoringCase(source, target)) {
    if (options & kRenameTargetMustExist) {
      if (!FileExists(target)) {
        plat::setLastError(plat::kErrorFileNotFound);
        return false;
      }
      removeTarget = true;
    } else if (options & kRenameNeverReplace) {
      if (FileExists(target)) {
        plat::setLastError(plat::kErrorFileExists);
        return false;
      }
    } else {
      removeTarget = FileExists(target);
    }
  }
  if (options & kRenameCreateFolder) CreateFolderTree(FolderPart(target));
  if (options & kRenameAtRestart) {
    // The target stays until the restart replaces it: removed now, it would
    // be missing until then, and lost for good when the registration or the
    // restart rename fails. Only its read-only bit goes, which would stop
    // the rename at the restart.
    if (!renameAtRestart(source, target)) return false;
    if (removeTarget) SetReadOnly(target, false);
    plat::setLastError(plat::kErrorBusy);
    return true;
  }
  if (removeTarget) RemoveFile(target);
  if (plat::moveFile(source, target)) return true;
  std::uint32_t error = plat::getLastError();
  plat::setLastError(FileIsLocked(target) ? plat::kErrorSharingViolation : error);
  return false;
}

namespace {

// Old Windows has no replacing rename. The old file is moved aside under a
// free name of its folder rather than deleted, so that it can come back when
// the new file cannot take its place.
bool moveOverStepAside(const std::string& source, const std::string& target) {
  if (plat::getFileAttributes(target) == plat::kInvalidAttributes) return plat::moveFile(source, target);
  std::string aside;
  {
    DiskFile placeholder;
    if (OpenTempFileIn(placeholder, FolderPart(target)) != kFileOk) return false;
    aside = placeholder.path;
  }
  if (!plat::deleteFile(aside) || !plat::moveFile(target, aside)) {
    const std::uint32_t error = plat::getLastError();
    plat::deleteFile(aside);
    plat::setLastError(error);
    return false;
  }
  if (plat::moveFile(source, target)) {
    RemoveFile(aside);
    return true;
  }
  const std::uint32_t error = plat::getLastError();
  plat::moveFile(aside, target);
  plat::setLastError(error);
  return false;
}

bool moveReplacing(const std::string& source, const std::string& target, bool* works) {
  bool available = true;
  if (plat::moveFileEx(source, target, plat::kMoveFileReplaceExisting, &available)) return true;
  *works = available && plat::getLastError() != plat::kErrorCallNotImplemented;
  return false;
}

}  // namespace

namespace {

bool moveOverNow(const std::string& source, const std::string& target) {
  // Windows refuses to rename over a read-only file, Wine does not: the
  // bit is tested here so that a read-only target is replaced exactly where
  // the caller clears it, on either.
  if (HasReadOnly(target)) {
    plat::setLastError(plat::kErrorAccessDenied);
    return false;
  }
  bool works = true;
  if (moveReplacing(source, target, &works)) return true;
  if (!works) return moveOverStepAside(source, target);
  const std::uint32_t error = plat::getLastError();
  if (error != plat::kErrorAccessDenied && error != plat::kErrorSharingViolation) return false;
  // Windows refuses to rename over a file that is open. A virus scanner or
  // an indexer usually lets go within the half second that the lock test
  // waits.
  if (FileIsLocked(target)) {
    plat::setLastError(plat::kErrorSharingViolation);
    return false;
  }
  return moveReplacing(source, target, &works);
}

}  // namespace

bool MoveOverFile(const std::string& source, const std::string& target) {
  // Nobody keeps earlier files: no extra look at the target.
  if (!fileChangeHooks.willChange) return moveOverNow(source, target);
  // The same test as moveOverNow's, before the earlier file is handed to
  // the change hooks: a refused replacement changes nothing.
  const std::uint32_t attributes = plat::getFileAttributes(target);
  const bool earlier = attributes != plat::kInvalidAttributes;
  if (earlier && (attributes & plat::kAttrReadOnly)) {
    plat::setLastError(plat::kErrorAccessDenied);
    return false;
  }
  // A file another program holds cannot be kept for an undo either: it gets
  // the same half second to be let go as the replacement below gives it.
  if (earlier && !NoteFileChange(target, false) && (FileIsLocked(target) || !NoteFileChange(target, false))) {
    plat::setLastError(plat::kErrorSharingViolation);
    return false;
  }
  if (moveOverNow(source, target)) return true;
  const std::uint32_t error = plat::getLastError();
  if (earlier) NoteChangeFailed(target);
  plat::setLastError(error);
  return false;
}
