// The one table of folders that no product owns.
#include "actions/protected_folders.h"

#include "actions/folder_variables.h"
#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/paths.h"

namespace {

const int kCsidlLocalAppData = 0x1c;
const int kCsidlProfile = 0x28;

std::string environment(const char* name) {
  const std::string reference = std::string("%") + name + "%";
  const std::string value = plat::expandEnvironmentStrings(reference);
  return value == reference ? std::string() : value;
}

// A 32-bit program on 64-bit Windows sees the "(x86)" program folders; the
// 64-bit ones are the same names without it, as the environment also says.
std::string without(std::string folder, const std::string& part) {
  const std::string::size_type at = folder.find(part);
  if (at != std::string::npos) folder.erase(at, part.size());
  return folder;
}

std::string (*const kProtectedFolders[])() = {
    WinDir,
    SystemDir,
    [] { return JoinPath(WinDir(), "SysWOW64"); },
    FontDir,
    ProgramsDir,
    CommonDir,
    [] { return without(ProgramsDir(), " (x86)"); },
    [] { return without(CommonDir(), " (x86)"); },
    [] { return environment("ProgramW6432"); },
    [] { return environment("CommonProgramW6432"); },
    [] { return environment("ProgramFiles"); },
    [] { return environment("CommonProgramFiles"); },
    [] { return SpecialFolderPath(kCsidlProfile); },
    [] { return environment("USERPROFILE"); },
    [] { return environment("ALLUSERSPROFILE"); },
    [] { return environment("PUBLIC"); },
    DesktopDir,
    DesktopAllDir,
    DocumentDir,
    DocumentAllDir,
    StartMenuDir,
    StartMenuAllDir,
    SMProgramsDir,
    SMProgramsAllDir,
    StartupDir,
    StartupAllDir,
    AppDataDir,
    AppDataAllDir,
    [] { return SpecialFolderPath(kCsidlLocalAppData); },
    FavoritesDir,
    FavoritesAllDir,
    TempDir,
};

// The full form without trailing backslashes ("C:\" stays a root).
std::string normalized(const std::string& folder) {
  std::string full = plat::getFullPathName(folder);
  if (full.empty()) full = folder;
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

// `folder` is `known` or one of its parents.
bool reaches(const std::string& folder, const std::string& known) {
  if (SamePath(folder, known)) return true;
  return known.size() > folder.size() && known[folder.size()] == '\\' &&
         EqualsIgnoringCase(known.substr(0, folder.size()), folder);
}

}  // namespace

bool IsProtectedFolder(const std::string& folder) {
  const std::string path = normalized(TrimBlanks(folder));
  if (path.empty()) return false;
  if (path.size() <= 3 || SamePath(path, DriveRoot(path))) return true;
  for (auto lookup : kProtectedFolders) {
    const std::string known = lookup();
    if (!known.empty() && reaches(path, normalized(known))) return true;
  }
  return false;
}
