// ExpandFolderVariables: the program's own folder names first, then the
// environment.
#include "actions/folder_variables.h"

#include "archive/settings_load.h"
#include "platform/system.h"

// The order matters when a value itself contains a variable. Rows are applied once, from top to
// bottom, so "%WinDir%" inside the %SharedDir% value is still replaced, while "%CommonDir%" there
// is not, its row being past. The percent signs keep one name from matching inside another, such
// as %InstallDir% in %InstallerDir%.
const FolderVariable kFolderVariables[] = {
    {"%AppDataAllDir%", AppDataAllDir},
    {"%AppDataDir%", AppDataDir},
    {"%BootDrive%", BootDrive},
    {"%CommonDir%", CommonDir},
    {"%DesktopAllDir%", DesktopAllDir},
    {"%DesktopDir%", DesktopDir},
    {"%DeviceDir%", DeviceDir},
    {"%DocumentAllDir%", DocumentAllDir},
    {"%DocumentDir%", DocumentDir},
    {"%FavoritesAllDir%", FavoritesAllDir},
    {"%FavoritesDir%", FavoritesDir},
    {"%FontDir%", FontDir},
    {"%Inetpub%", InetpubDir},
    {"%InstallDir%", InstallDirFolder},
    {"%InstallDrive%", InstallDrive},
    {"%InstallerDir%", InstallerDir},
    {"%InstallerDrive%", InstallerDrive},
    {"%InstallerFilename%", InstallerFilename},
    {"%InstallerFilepath%", InstallerFilepath},
    {"%MediaDir%", MediaDir},
    {"%ProgramsDir%", ProgramsDir},
    {"%SharedDir%", SharedDirFolder},
    {"%SMProgramsAllDir%", SMProgramsAllDir},
    {"%SMProgramsDir%", SMProgramsDir},
    {"%StartMenuAllDir%", StartMenuAllDir},
    {"%StartMenuDir%", StartMenuDir},
    {"%StartupAllDir%", StartupAllDir},
    {"%StartupDir%", StartupDir},
    {"%SystemDir%", SystemDir},
    {"%Temp%", TempDir},
    {"%UninstallDir%", UninstallDirFolder},
    {"%Version%", ProductVersionText},
    {"%WinDir%", WinDir},
};
const std::size_t kFolderVariableCount = sizeof kFolderVariables / sizeof kFolderVariables[0];

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t findIgnoringCase(const std::string& text, const std::string& name, std::size_t from) {
  // An empty name would match at every position and ReplaceIgnoringCase would never advance, so it
  // is never found.
  if (name.empty() || name.size() > text.size()) return std::string::npos;
  for (std::size_t i = from; i + name.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < name.size() && lower(text[i + k]) == lower(name[k])) ++k;
    if (k == name.size()) return i;
  }
  return std::string::npos;
}

}  // namespace

bool ReplaceIgnoringCase(std::string& text, const std::string& name, const std::string& value) {
  std::size_t at = findIgnoringCase(text, name, 0);
  if (at == std::string::npos) return false;
  std::string out;
  // Marks the end of the input already copied. The result grows in a separate string, so a value
  // containing its own name cannot cause an endless loop. Replacing "%a%" by "C:" in "%a%\x%A%"
  // copies up to each match in turn and gives "C:\xC:".
  std::size_t done = 0;
  while (at != std::string::npos) {
    out.append(text, done, at - done);
    out += value;
    done = at + name.size();
    at = findIgnoringCase(text, name, done);
  }
  out.append(text, done, std::string::npos);
  text.swap(out);
  return true;
}

bool ExpandFolderVariables(std::string& text) {
  // A value is looked up only when its name occurs: the lookups have no
  // lasting effect, so this gives the same text as looking all of them up.
  for (std::size_t i = 0; i < kFolderVariableCount; ++i) {
    const FolderVariable& variable = kFolderVariables[i];
    if (findIgnoringCase(text, variable.name, 0) != std::string::npos)
      ReplaceIgnoringCase(text, variable.name, variable.value());
  }
  // Empty text has to leave here, because an empty expansion is taken as a failure below.
  if (text.empty()) return true;
  std::string expanded = plat::expandEnvironmentStrings(text);
  if (expanded.empty()) return false;
  // The expansion buffer holds 31,999 characters and a closing zero.
  if (expanded.size() > 31998) expanded.resize(31998);
  text.swap(expanded);
  return true;
}

namespace {

// Fits the in-place function to a hook that takes a text and returns one. The success flag is
// dropped, so after a failed environment expansion the copy holds the result of the variable pass.
std::string expandedCopy(const std::string& text) {
  std::string copy = text;
  ExpandFolderVariables(copy);
  return copy;
}

}  // namespace

void registerFolderVariableServices() {
  // The functions themselves are handed over, not their results, so no folder is looked up during
  // registration.
  settingsServices.commonFilesFolder = CommonDir;
  settingsServices.programFilesFolder = ProgramsDir;
  settingsServices.expandFolderVariables = expandedCopy;
}
