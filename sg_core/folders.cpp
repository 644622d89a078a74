#include "sg_core/folders.h"

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/change_hooks.h"
#include "sg_core/file_finder.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"

namespace {

// SetCurrentDirectory takes at most MAX_PATH - 2 characters; a longer
// folder is only ever tested by entering it, which fails as it always did.
constexpr std::size_t kLongestEnterableFolder = 258;

enum class FolderState { kPresent, kMissing, kUnknown };

// What a folder's attributes settle on a local drive without entering it.
// Reading them costs no round trip where entering does two (there and
// back). A link, a share, a folder whose attributes cannot be read or
// anything else is left to the entering test, which also answers those.
FolderState folderByAttributes(const std::string& path) {
  if (path.size() < 3 || path.size() > kLongestEnterableFolder || path[1] != ':' || path[2] != '\\')
    return FolderState::kUnknown;
  const std::uint32_t attributes = plat::getFileAttributes(path);
  if (attributes == plat::kInvalidAttributes) {
    const std::uint32_t error = plat::getLastError();
    return error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound ? FolderState::kMissing
                                                                                    : FolderState::kUnknown;
  }
  if ((attributes & plat::kAttrDirectory) && !IsReparsePoint(attributes)) return FolderState::kPresent;
  return FolderState::kUnknown;
}

// Entering the folder is the test that also works for network shares and
// for folders whose attributes cannot be read.
bool folderCanBeEntered(const std::string& path) {
  std::string current = CurrentDirectory();
  if (plat::setCurrentDirectory(path)) {
    plat::setCurrentDirectory(current);
    return true;
  }
  return plat::getLastError() == plat::kErrorAccessDenied;
}

// The tree below a folder that is known to be missing.
bool createMissingFolder(const std::string& path) {
  std::string parent = FolderPart(path);
  if (parent == path) return true;
  // Parents of 3 characters or fewer are drive roots ("C:\") or nothing.
  if (parent.size() >= 4 && !DirectoryExists(parent) && !createMissingFolder(parent)) return false;
  NoteFolderCreation(path);
  // A folder just created is there; only a failed creation (a folder made
  // meanwhile by someone else, a refusal) needs the test.
  if (!plat::createDirectory(path)) return folderCanBeEntered(path);
  NoteFolderMade(path);
  return true;
}

}  // namespace

bool DirectoryExists(const std::string& path) {
  if (IsBlankName(path)) return false;
  switch (folderByAttributes(path)) {
    case FolderState::kPresent:
      return true;
    case FolderState::kMissing:
      return false;
    case FolderState::kUnknown:
      break;
  }
  return folderCanBeEntered(path);
}

bool CreateFolderTree(const std::string& path) {
  if (IsBlankName(path)) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return false;
  }
  if (DirectoryExists(path)) return true;
  return createMissingFolder(path);
}

bool RemoveFolder(const std::string& path) {
  if (path.size() <= 3) return false;
  std::string folder = path;
  if (folder.back() == '\\') folder.pop_back();
  return plat::removeDirectory(folder);
}

bool IsReparsePoint(std::uint32_t attributes) {
  // The invalid value has every bit set and would pass the link test, so it is ruled out first.
  return attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReparsePoint) != 0;
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The path without trailing separators; a drive root keeps its own.
std::string withoutTrailingSeparators(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && isSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':'))
    folder.pop_back();
  return folder;
}

// Without surrounding blanks and trailing separators, so that the walk
// names every folder, and tests it for a link, by its own name.
std::string trimmedFolder(const std::string& path) {
  std::string folder = path;
  while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.pop_back();
  while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\t')) folder.erase(0, 1);
  return withoutTrailingSeparators(folder);
}

}  // namespace

bool IsFolderLink(const std::string& path) {
  return IsReparsePoint(plat::getFileAttributes(withoutTrailingSeparators(path)));
}

bool LiesBehindFolderLink(const std::string& path, const std::string& root) {
  std::string base = root;
  while (!base.empty() && base.back() == '\\') base.pop_back();
  // The character after the root must be a separator, so that the root C:\App does not cover
  // C:\Apple\x.
  if (IsBlankName(base) || path.size() <= base.size() + 1 || path[base.size()] != '\\' ||
      !EqualsIgnoringCase(path.substr(0, base.size()), base))
    return false;
  std::string folder = FolderPart(path);
  while (folder.size() > base.size() + 1) {
    if (IsFolderLink(folder)) return true;
    std::string parent = FolderPart(folder);
    if (parent.size() >= folder.size()) break;
    folder = parent;
  }
  return false;
}

bool RemoveFolderLink(const std::string& path) {
  const std::string link = withoutTrailingSeparators(path);
  if (link.size() <= 3) return false;
  if (plat::removeDirectory(link)) return true;
  const std::uint32_t error = plat::getLastError();
  if (plat::deleteFile(link)) return true;
  // The failed deleteFile may have replaced the error, so the one from removeDirectory is put back
  // for the caller.
  plat::setLastError(error);
  return false;
}

bool DeleteFolderTree(const std::string& path, std::uint32_t options) {
  std::string folder = trimmedFolder(path);
  if (folder.size() <= 3 || SamePath(folder, WindowsFolder())) return false;
  if (IsFolderLink(folder)) return RemoveFolderLink(folder);

  bool ok = true;
  std::uint32_t firstError = 0;
  // Must run directly after the failing call, before another call replaces the last error.
  auto failed = [&]() {
    if (ok) firstError = plat::getLastError();
    ok = false;
  };
  {
    FileFinder finder;
    FoundFile entry;
    for (bool more = finder.FindFirst(JoinPath(folder, "*.*"), entry); more; more = finder.FindNext(entry)) {
      std::string full = JoinPath(folder, entry.name);
      bool done;
      if (!(entry.attributes & plat::kAttrDirectory))
        done = RemoveFile(full, options);  // a file link is deleted as the link
      else if (IsReparsePoint(entry.attributes))
        done = RemoveFolderLink(full);
      else
        done = DeleteFolderTree(full, options);
      if (!done) failed();
    }
  }  // the search is closed before the folder is removed
  // This also fails when an entry stayed behind, but that entry's error came first and is kept.
  if (!RemoveFolder(folder)) failed();
  plat::setLastError(firstError);
  return ok;
}

bool FolderHoldsEntries(const std::string& path) {
  FileFinder finder;
  FoundFile entry;
  return finder.FindFirst(JoinPath(trimmedFolder(path), "*.*"), entry);
}

std::string CurrentDirectory() { return plat::getCurrentDirectory(); }
std::string ExecutableFolder() { return FolderPart(plat::getModuleFileName()); }
std::string ExecutableName() { return FileNamePart(plat::getModuleFileName()); }
std::string WindowsFolder() { return plat::getWindowsDirectory(); }
