#include "sg_core/change_hooks.h"

#include "platform/files.h"

FileChangeHooks fileChangeHooks;

void NoteFileCreation(const std::string& path) {
  if (fileChangeHooks.willCreate) fileChangeHooks.willCreate(path);
}

bool NoteFileChange(const std::string& path, bool keepsContent) {
  return !fileChangeHooks.willChange || fileChangeHooks.willChange(path, keepsContent);
}

void NoteChangeFailed(const std::string& path) {
  if (fileChangeHooks.changeFailed) fileChangeHooks.changeFailed(path);
}

// Without a hook the answer is kNotOurs, so the caller deletes the file itself.
TakeAway NoteFileRemoval(const std::string& path, bool toRecycleBin) {
  return fileChangeHooks.willRemove ? fileChangeHooks.willRemove(path, toRecycleBin) : TakeAway::kNotOurs;
}

void NoteAttributeChange(const std::string& path, std::uint32_t before) {
  if (fileChangeHooks.willChangeAttributes) fileChangeHooks.willChangeAttributes(path, before);
}

void NoteFolderCreation(const std::string& path) {
  if (fileChangeHooks.willCreateFolder) fileChangeHooks.willCreateFolder(path);
}

void NoteRestartOperation() {
  if (fileChangeHooks.willScheduleAtRestart) fileChangeHooks.willScheduleAtRestart();
}

void NoteFolderMade(const std::string& path) {
  if (fileChangeHooks.folderMade) fileChangeHooks.folderMade(path);
}

bool NoteFileWrite(const std::string& path, bool keepsContent) {
  if (!fileChangeHooks.willChange) return true;
  const bool absent = fileChangeHooks.knownAbsent && fileChangeHooks.knownAbsent(path);
  if (absent || plat::getFileAttributes(path) == plat::kInvalidAttributes) {
    NoteFileCreation(path);
    return true;
  }
  return NoteFileChange(path, keepsContent);
}
