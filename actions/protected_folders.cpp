// The one table of folders that no product owns.
#include "actions/protected_folders.h"

#include <vector>

#include "actions/folder_variables.h"
#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/paths.h"

namespace {

// The shell's folders that have no folder variable of their own.
const int kCsidlRecent = 0x08;
const int kCsidlSendTo = 0x09;
const int kCsidlMusic = 0x0d;
const int kCsidlVideos = 0x0e;
const int kCsidlTemplates = 0x15;
const int kCsidlLocalAppData = 0x1c;
const int kCsidlPictures = 0x27;
const int kCsidlProfile = 0x28;
const int kCsidlCommonTemplates = 0x2d;
const int kCsidlCommonMusic = 0x35;
const int kCsidlCommonPictures = 0x36;
const int kCsidlCommonVideos = 0x37;

template <int csidl>
std::string shellFolder() {
  return SpecialFolderPath(csidl);
}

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
    shellFolder<kCsidlProfile>,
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
    shellFolder<kCsidlLocalAppData>,
    FavoritesDir,
    FavoritesAllDir,
    shellFolder<kCsidlMusic>,
    shellFolder<kCsidlCommonMusic>,
    shellFolder<kCsidlPictures>,
    shellFolder<kCsidlCommonPictures>,
    shellFolder<kCsidlVideos>,
    shellFolder<kCsidlCommonVideos>,
    shellFolder<kCsidlTemplates>,
    shellFolder<kCsidlCommonTemplates>,
    shellFolder<kCsidlSendTo>,
    shellFolder<kCsidlRecent>,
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

// The table's folders in full form, looked up once per process: the
// folders do not move while a setup or uninstaller runs, and the folder
// climb asks about every listed folder, each lookup being a shell,
// registry or environment call.
struct KnownFolders {
  bool read = false;
  std::vector<std::string> folders;
};

KnownFolders& knownFolders() {
  static KnownFolders known;
  return known;
}

const std::vector<std::string>& protectedFolders() {
  KnownFolders& known = knownFolders();
  if (!known.read) {
    for (auto lookup : kProtectedFolders) {
      const std::string folder = lookup();
      if (!folder.empty()) known.folders.push_back(normalized(folder));
    }
    known.read = true;
  }
  return known.folders;
}

}  // namespace

bool IsProtectedFolder(const std::string& folder) {
  const std::string path = normalized(TrimBlanks(folder));
  if (path.empty()) return false;
  if (path.size() <= 3 || SamePath(path, DriveRoot(path))) return true;
  for (const std::string& known : protectedFolders())
    if (reaches(path, known)) return true;
  return false;
}

void ForgetProtectedFolders() { knownFolders() = KnownFolders(); }
