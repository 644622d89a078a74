// The installation-folder step: a registry value named by the settings, the
// earlier installation's folder, or /d or the default, checked on the folder
// page when the settings ask for the page.
#include "ui/install_dir.h"

#include "actions/folder_variables.h"
#include "actions/protected_folders.h"
#include "actions/versions.h"
#include "archive/archive_state.h"
#include "archive/settings.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/errors.h"
#include "run/end_process.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/drives.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/size_text.h"
#include "sg_core/system_error.h"
#include "sg_core/temp_files.h"
#include "ui/pages.h"
#include "ui/wait_cursor.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && isBlank(text.back())) text.pop_back();
  return text;
}

// "HKLM\Key\Path\Value" or "HKCU\...": the text of that value, "" when it
// cannot be read. False when the text names no such value at all.
bool registryFolder(const std::string& source, std::string* folder) {
  plat::KeyHandle hive;
  if (source.compare(0, 5, "HKLM\\") == 0)
    hive = plat::kHkeyLocalMachine;
  else if (source.compare(0, 5, "HKCU\\") == 0)
    hive = plat::kHkeyCurrentUser;
  else
    return false;
  const std::string rest = source.substr(5);
  const std::string::size_type slash = rest.rfind('\\');
  const std::string key = slash == std::string::npos ? std::string() : rest.substr(0, slash);
  const std::string value = slash == std::string::npos ? rest : rest.substr(slash + 1);
  folder->clear();
  plat::KeyHandle opened = 0;
  if (plat::regOpenKeyEx(hive, key, plat::kKeyQueryValue, &opened) != 0) return true;
  std::uint32_t type = 0;
  std::string data;
  if (plat::regQueryValueEx(opened, value, &type, &data) == 0 && (type == plat::kRegSz || type == plat::kRegExpandSz))
    *folder = data;
  plat::regCloseKey(opened);
  return true;
}

// Step 1: the folder a registry value names; no page is shown for it.
bool takeRegistryFolder() {
  const std::string& source = settings.DefaultInstallDir;
  std::string folder;
  if (!registryFolder(source, &folder)) return false;
  if (folder.empty()) {
    errorBoxf("Failed to obtain installation directory from \"%s\"", source.c_str());
    endProcess();
  }
  if (!DirectoryExists(folder)) {
    errorBoxf("Installation directory \"%s\" obtained from \"%s\" does not exist.", folder.c_str(), source.c_str());
    endProcess();
  }
  installDir = folder;
  return true;
}

// The first line of the "already installed" question.
int installedQuestionString(const std::string& installed) {
  if (!settings.ProductFlags.word2Has(kWord2CompareInstalledVersions) || installed.empty() ||
      settings.DisplayVersion.empty())
    return 3;
  const int order = CompareVersions(installed, settings.DisplayVersion);
  return order == 0 ? 4 : order < 0 ? 5 : 6;
}

// Step 2: the earlier installation's folder, after the update check and
// the user's consent.
bool takePreviousFolder() {
  const ProductFlags& flags = settings.ProductFlags;
  if (!flags.word1Has(kWord1UninstallSupport) || !previousInstall.present) return false;
  const std::string& installed = previousInstall.version;
  if (flags.word1Has(kWord1RequireMinimumVersion) &&
      (settings.MinimumInstalledVersion.empty() || CompareVersions(installed, settings.MinimumInstalledVersion) < 0)) {
    automaticMode = false;
    errorBox(LanguageString(9));
    endProcess();
  }
  if (!automaticMode && !flags.word1Has(kWord1NoExistingInstallQuestion)) {
    const std::string question = LanguageString(installedQuestionString(installed)) + "\r\n" +
                                 previousInstall.location + "\r\n\r\n" + LanguageString(7);
    if (!AskYesNo(question, LanguageString(2))) endProcessCancelled();
    if (flags.word2Has(kWord2WarnOlderVersion) && !installed.empty() &&
        (settings.WarnVersion.empty() || CompareVersions(installed, settings.WarnVersion) < 0) &&
        !AskOkCancel(LanguageString(72), LanguageString(20)))
      endProcessCancelled();
  }
  installDir = previousInstall.location;
  reinstall = true;
  return true;
}

bool refuse(const std::string& text) {
  errorBox(text);
  return false;
}

std::int64_t neededSpace(std::int32_t cluster) {
  std::int64_t needed = 0;
  for (std::int32_t size : archiveHeader.FileSizes) {
    std::int64_t bytes = size;
    if (cluster >= 2) bytes = (bytes + cluster - 1) / cluster * cluster;
    needed += bytes;
  }
  return needed;
}

// Step 4: the page until it gives an acceptable folder.
void runDirectoryLoop() {
  for (;;) {
    if (!RunDirectoryPage()) endProcessCancelled();
    installDir = TrimBlanks(installDir);
    if (!installDir.empty() && AcceptChosenFolder(installDir)) return;
  }
}

}  // namespace

bool AcceptChosenFolder(const std::string& folder) {
  const ProductFlags& flags = settings.ProductFlags;
  if (!IsValidPathName(folder, 0) || !IsAbsolutePath(folder))
    return refuse(LanguageString(14) + "\r\n\r\n" + folder);
  if (flags.word2Has(kWord2LocalFoldersOnly) && folder.compare(0, 2, "\\\\") == 0) return refuse(LanguageString(66));
  const char letter = DriveLetter(folder);
  const std::string drive(letter ? 1 : 0, letter);
  if (letter && !DriveExists(letter)) return refuse(LanguageText(16, {drive}));
  if (folder.size() <= 3) return refuse(LanguageString(17));
  const std::string programFiles = ProgramsDir();
  if (SamePath(folder, programFiles)) return refuse(LanguageText(18, {programFiles}));
  // Windows', the other program folders and the shell's folders (or a
  // folder holding them) are never one product's: whole-folder removal
  // would take everything in them.
  if (IsProtectedFolder(folder)) return refuse(LanguageText(18, {folder}));
  if (flags.word2Has(kWord2RefuseRemovableDrive) && letter && IsRemovableMedia(letter))
    return refuse("Cannot install to drive " + drive + ":");
  if (letter) {
    const std::int64_t needed = neededSpace(ClusterSize(letter));
    const std::int64_t free = FreeSpace(letter);
    if (needed >= free && !AskYesNo(LanguageText(19, {SizeText(needed), drive, SizeText(free)}), LanguageString(20)))
      return false;
  }
  ShowWaitCursor();
  const bool exists = DirectoryExists(folder);
  EndWaitCursor();
  if (flags.word1Has(kWord1ConfirmFolder) && !AskYesNo(LanguageText(exists ? 22 : 23, {folder}), LanguageString(24)))
    return false;
  if (!exists && !CreateFolderTree(folder)) {
    const std::uint32_t error = plat::getLastError();
    return refuse(LanguageString(25) + "\r\n" + folder + "\r\n\r\n" + withoutTrailingBlanks(SystemErrorText(error)));
  }
  // MakeTempFile falls back to the temporary folder when it cannot create a
  // file in the one given, and some systems hand out a name without having
  // created the file: only a file that is there, in this folder, counts.
  const std::string probe = MakeTempFile(folder, "");
  const bool writable =
      !probe.empty() && SamePath(FolderPart(probe), folder) && ReadFileAttributes(probe) != kNoAttributes;
  if (!probe.empty()) RemoveFile(probe, 0);
  if (!writable) return refuse(LanguageText(73, {folder}));
  return true;
}

void ChooseInstallDir() {
  if (!takeRegistryFolder() && !takePreviousFolder()) {
    if (installDir.empty()) installDir = settings.DefaultInstallDir;
    if (!automaticMode && settings.ProductFlags.word1Has(kWord1ShowFolderPage))
      runDirectoryLoop();
    else
      CreateFolderTree(installDir);  // a failure shows when the files are written
  }
  // Taken before anything is written into the folder. The earlier
  // installation's folder holds our own files: what it held before that
  // installation is what its record says. A folder that is itself a link
  // counts as held: its removal takes the listed files through it and
  // leaves the link, which is not ours.
  const bool sameAsBefore = previousInstall.present && SamePath(installDir, previousInstall.location);
  folderHeldFiles = sameAsBefore ? previousInstall.folderHeldFiles
                                 : FolderHoldsEntries(installDir) || IsFolderLink(installDir);
  if (settings.ProductFlags.word2Has(kWord2NoUninstallOnRemovable)) {
    const char letter = DriveLetter(installDir);
    if (letter && IsRemovableMedia(letter)) settings.ProductFlags.setWord1(kWord1UninstallSupport, false);
  }
}
