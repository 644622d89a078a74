// Points where the file layer is about to change something on the disk,
// for whoever must be able to undo it (the rollback of a cancelled or failed
// installation). Unset hooks cost nothing; the file layer works the same
// with or without them.
#pragma once

#include <cstdint>
#include <string>

// What a removal hook did with the file.
enum class TakeAway {
  kNotOurs,   // nothing to keep (missing, or made by this run): delete it as usual
  kTakenAway, // moved where it can come back from: counts as deleted
  kRefused,   // could not be kept: the file stays, the removal fails
};

struct FileChangeHooks {
  // A file that does not exist yet is about to be made.
  void (*willCreate)(const std::string& path) = nullptr;
  // An existing file is about to be replaced (keepsContent false: it may go
  // away whole) or changed in place (true: its content is read and
  // extended). False refuses the change: what cannot be given back is not
  // changed.
  bool (*willChange)(const std::string& path, bool keepsContent) = nullptr;
  // The change announced by willChange did not happen after all.
  void (*changeFailed)(const std::string& path) = nullptr;
  // An existing file is about to be deleted (toRecycleBin: into the recycle
  // bin).
  TakeAway (*willRemove)(const std::string& path, bool toRecycleBin) = nullptr;
  // The attributes of an existing file, `before` now, are about to change.
  void (*willChangeAttributes)(const std::string& path, std::uint32_t before) = nullptr;
  // A folder that does not exist is about to be made.
  void (*willCreateFolder)(const std::string& path) = nullptr;
  // That folder was made (by this process, just now: it was not there).
  void (*folderMade)(const std::string& path) = nullptr;
  // True when the file is known not to exist without looking: it would lie
  // in a folder this run made, and the run has not made it. Spares the test
  // before each new file, which costs Wine a read of the whole folder (a
  // name that is not there is compared with every name in it).
  bool (*knownAbsent)(const std::string& path) = nullptr;
  // An operation for the next restart is about to be registered.
  void (*willScheduleAtRestart)() = nullptr;
};
extern FileChangeHooks fileChangeHooks;

// For writers outside the file layer (the shell's link object, the profile
// functions): announces the file as made or changed, whichever it is; false
// when the change is refused.
bool NoteFileWrite(const std::string& path, bool keepsContent);

// The hooks' calls, each a no-op (or "go ahead") when its hook is unset.
void NoteFileCreation(const std::string& path);
bool NoteFileChange(const std::string& path, bool keepsContent);
void NoteChangeFailed(const std::string& path);
TakeAway NoteFileRemoval(const std::string& path, bool toRecycleBin);
void NoteAttributeChange(const std::string& path, std::uint32_t before);
void NoteFolderCreation(const std::string& path);
void NoteFolderMade(const std::string& path);
void NoteRestartOperation();
