// The uninstallation run: everything comes from the product's uninstall
// record and its Uninstall.DAT, undone in a fixed order.
#include "uninstall/uninstaller.h"

#include <algorithm>
#include <cstdlib>

#include "actions/batch.h"
#include "actions/rollback_log.h"
#include "actions/folder_variables.h"
#include "actions/fonts.h"
#include "actions/format_text.h"
#include "actions/path_line.h"
#include "actions/pending_operations.h"
#include "actions/protected_folders.h"
#include "actions/registry_key.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "run/options.h"
#include "run/restart_windows.h"
#include "sg_core/checked_index.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/stable_order.h"
#include "ui/background_window.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/entries.h"
#include "uninstall/record.h"
#include "uninstall/registry_changes.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_phases.h"

namespace {

const int kPhaseWait = 600;

// The state of one run, read from the record.
struct Run {
  plat::KeyHandle record = 0;
  std::string uninstallFolder;
  std::string sharedDir;
  std::uintptr_t redirection = 0;
  bool redirected = false;
  bool progress = false;
  StringSet removedFiles;
  std::vector<std::string> folders;
};

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void status(int n) { SetProgressStatus(LanguageString(n)); }

// The language strings of Uninstall.DAT become the current language.
void loadStrings(const UninstallContent& content) {
  LanguageTable& table = settings.Languages;
  table.LanguageNames.assign(1, std::string());
  table.currentLanguage = 0;
  int highest = 0;
  for (const auto& entry : content.strings) highest = std::max(highest, entry.first);
  // Rows of one column each, by the resizes the settings reader uses too.
  table.LanguageStrings.clear();
  table.LanguageStrings.resize(static_cast<std::size_t>(highest) + 1);
  for (std::vector<std::string>& row : table.LanguageStrings) row.resize(1);
  for (const auto& entry : content.strings) itemAt(itemAt(table.LanguageStrings, entry.first), 0) = entry.second;
}

void readFlags(plat::KeyHandle key) {
  settings.ProductFlags.value =
      static_cast<std::uint64_t>(std::strtoll(readRecordText(key, "ProductFlags").c_str(), nullptr, 10));
  if (settings.ProductFlags.word1Has(kWord1AutomaticUninstall)) automaticMode = true;
  // The uninstaller has no settings of its own: the installation's choice
  // of exit codes comes with the flags of the record.
  useStandardExitCodes(settings.ProductFlags.word2Has(kWord2StandardExitCodes));
}

void readRecord(Run& run, const std::string& name) {
  plat::KeyHandle key = run.record;
  std::string displayName = readRecordText(key, "DisplayName");
  productName = IsBlankName(displayName) ? name : displayName;
  installDir = readRecordText(key, "InstallLocation");
  readFlags(key);
  if (settings.ProductFlags.word2Has(kWord2Target64Bit)) {
    run.redirected = plat::disableWow64FsRedirection(&run.redirection);
    if (!run.redirected) settings.ProductFlags.setWord2(kWord2Target64Bit, false);
  }
  settings.DisplayTitle = readRecordText(key, "DisplayTitle");
  settings.TitleColor = static_cast<std::int32_t>(readRecordNumber(key, "TitleColor", plat::getSysColor(8)));
  settings.TitleShadow = static_cast<std::uint8_t>(readRecordNumber(key, "TitleShadow", 1));
  settings.TopColor = static_cast<std::int32_t>(readRecordNumber(key, "TopColor", plat::getSysColor(5)));
  settings.BottomColor = static_cast<std::int32_t>(readRecordNumber(key, "BottomColor", 0));
  settings.MonoColor = readRecordNumber(key, "MonoColor", 1) != 0;
  settings.TitlePosition = static_cast<std::uint8_t>(readRecordNumber(key, "TitlePosition", 0));
  settings.TitleFont = readRecordText(key, "TitleFont");
  settings.TaskbarText = readRecordText(key, "TaskbarText");
  settings.DisplayVersion = readRecordText(key, "DisplayVersion");
  settings.UninstallSubdir = readRecordText(key, "UninstallSubdir");
  run.uninstallFolder = JoinPath(installDir, settings.UninstallSubdir);
  settings.ShortcutMode = static_cast<std::uint8_t>(readRecordNumber(key, "ShortcutMode", 0));
  if (settings.ProductFlags.word1Has(kWord1SaveBackgroundPicture)) {
    settings.StretchMode = static_cast<std::int32_t>(readRecordNumber(key, "StretchMode", 0));
    settings.BitmapSize = static_cast<std::int32_t>(readRecordNumber(key, "BitmapSize", 0));
  }
}

// Runs a batch value once and deletes it from the record.
void runRecordBatch(Run& run, const char* value, const std::string& folder, bool hidden) {
  std::string batch = readRecordText(run.record, value);
  if (batch.empty()) return;
  RunBatch(folder, hidden, batch);
  plat::regDeleteValue(run.record, value);
}

// The folders the installation wrote listed files into: the installation
// folder, the shared folder and the uninstall data folder (which a
// subfolder such as "..\Data" puts outside the first), each as recorded
// and in full form, as the listed paths may name them either way. The
// drive's folders above them are not among them: a link there was made
// before the installation and is the machine's own.
std::vector<std::string> listedFileRoots(const Run& run) {
  std::vector<std::string> roots;
  for (const std::string& root : {installDir, run.sharedDir, run.uninstallFolder}) {
    if (IsBlankName(root)) continue;
    roots.push_back(root);
    const std::string full = plat::getFullPathName(root);
    if (!full.empty() && !SamePath(full, root)) roots.push_back(full);
  }
  return roots;
}

// Left, silently, where a folder on its way has become a link since the
// installation: the file found there is someone else's, and asking again
// at a later uninstallation would not make it ours.
bool behindFolderLink(const std::string& path, const std::vector<std::string>& roots) {
  for (const std::string& root : roots)
    if (LiesBehindFolderLink(path, root)) return true;
  return false;
}

void removeFiles(Run& run, const UninstallContent& content) {
  clearUninstallEntries();
  // A copy made fresh and moved in: the stub has no vector assignment code.
  run.folders = std::vector<std::string>(content.folders);
  for (const std::string& key : content.classKeys) deleteKeyTree(plat::kHkeyClassesRoot, key);
  const std::vector<std::string> roots = listedFileRoots(run);
  std::size_t count = content.files.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& path = content.files[i];
    SetProgressStatus(path);
    SetProgressPosition(11 + static_cast<int>(82 * i / count));
    if (!FileExists(path)) continue;
    if (behindFolderLink(path, roots)) continue;
    if (RemoveFile(path)) {
      run.removedFiles.insert(lower(path));
    } else {
      errorText += LanguageString(58) + " " + path + "\r\n";
      addUninstallEntry(path, kUninstallFile);
    }
  }
}

// The thumbnail cache Explorer leaves in a folder it showed; it keeps an
// otherwise empty folder from going. Not looked for behind a folder link,
// whose files are someone else's.
void removeThumbnailCache(const std::string& folder) {
  if (!IsFolderLink(folder)) RemoveFile(JoinPath(folder, "thumbs.db"));
}

// Each folder, longest first, then its parents until one is not empty, the
// installation folder or a protected folder (Windows', the shell's) is
// reached. A folder that has become a link is removed as the link (the
// folder it leads to is never entered).
void removeFolders(Run& run) {
  StableSortByKey(run.folders, [](const std::string& folder) { return -static_cast<std::int64_t>(folder.size()); });
  for (const std::string& listed : run.folders) {
    std::string folder = listed;
    SetProgressStatus(folder);
    while (!folder.empty() && !EqualsIgnoringCase(folder, installDir) && !SamePath(folder, installDir) &&
           !IsProtectedFolder(folder)) {
      removeThumbnailCache(folder);
      if (!RemoveFolder(folder)) break;
      while (!folder.empty() && folder.back() == '\\') folder.pop_back();
      std::string parent = FolderPart(folder);
      if (parent.size() >= folder.size()) break;
      folder = parent;
    }
    // A folder that still holds a file which could not be deleted stays
    // listed, so that a later run removes it too.
    if (DirectoryExists(listed)) addUninstallEntry(listed, kUninstallFolder);
  }
}

void removeStartMenu(Run& run) {
  std::string menu = readRecordText(run.record, "ProductStartMenu");
  std::string programs = settings.ShortcutMode == 1 ? SMProgramsAllDir() : SMProgramsDir();
  if (!menu.empty()) {
    // The programs folder and the shell's other folders stay, also when a
    // record's menu folder names one of them or they are left empty.
    std::string folder = JoinPath(programs, menu);
    if (!IsProtectedFolder(folder) && RemoveFolder(folder)) {
      std::string parent = FolderPart(folder);
      if (!IsProtectedFolder(parent)) RemoveFolder(parent);
    }
  }
  WaitPhaseDelay(kPhaseWait);
}

// Whole-folder removal, never of a folder that is not the product's, folder
// links removed as links. When the folder already held files before the
// installation, nothing goes beyond what Uninstall.DAT lists: the listed
// files and the listed folders left empty are gone by now, and an empty
// folder that is not listed may be one the user had made before.
void removeWholeFolder(const Run& run) {
  if (IsProtectedFolder(installDir)) return;
  if (readRecordNumber(run.record, kFolderHeldFilesValue, 0) == 0) DeleteFolderTree(installDir);
}

void showMessage(int text, int caption, std::uint32_t icon, const std::string& detail = std::string()) {
  if (automaticMode) return;
  std::string message = LanguageString(text);
  if (!detail.empty()) message = fillPattern(message, 's', detail);
  if (IsBlankName(message)) return;
  plat::messageBox(reportOwner(), message, LanguageString(caption), plat::kMbOk | icon);
}

// Steps that must not run while problems remain: the product's last traces.
void finishClean(Run& run, const std::string& name) {
  RemoveFile(JoinPath(run.uninstallFolder, "Uninstall.DAT"));
  if (settings.ProductFlags.word1Has(kWord1AddToPath)) {
    std::string message = RemovePathLine();
    if (!automaticMode) errorBox(message);
  }
  runRecordBatch(run, "UninstallBatch2", DriveRoot(installDir), settings.ProductFlags.word1Has(kWord1HideUninstallBatch2));
  plat::regCloseKey(run.record);
  run.record = 0;
  deleteKeyTree(plat::kHkeyLocalMachine, uninstallRecordKey(name));
}

// The uninstallation cannot start. In automatic mode nobody would close a
// box (unless the record's flags ask for error boxes there too): the reason
// goes to standard error, as the usage text does, and the exit code tells
// the failure.
void refuse(const std::string& text) {
  if (automaticMode && !settings.ProductFlags.word2Has(kWord2ErrorsInAutomaticMode)) {
    plat::writeStandardError(text + "\r\n");
    return;
  }
  errorBox(text);
}

// Without write access nothing can be removed, but the record can usually
// still be read: its flags say whether anybody is watching and which exit
// code tells the refusal.
void readFlagsOnly(const std::string& name) {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(name), plat::kKeyQueryValue, &key) != 0) return;
  readFlags(key);
  plat::regCloseKey(key);
}

// Opens the record; false (after the message) when the run cannot start.
bool openRecord(Run& run, const std::string& name) {
  const std::string notInstalled = FormatText("No product named '%s' is installed.", name.c_str());
  // An empty name (or one with empty parts) would open the Uninstall key
  // itself, and the clean end would delete every product's record.
  if (!IsSafeKeyPath(name)) {
    refuse(notInstalled);
    return false;
  }
  plat::KeyHandle probe = 0;
  std::int32_t error = plat::regOpenKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(name), plat::kKeyAllAccess, &probe);
  if (error == static_cast<std::int32_t>(plat::kErrorAccessDenied)) {
    readFlagsOnly(name);
    refuse("Permission denied.  Please login with an administrator account before uninstalling.");
    return false;
  }
  if (error != 0) {
    refuse(notInstalled);
    return false;
  }
  plat::regCloseKey(probe);
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(name), plat::kKeyQueryValue | plat::kKeySetValue,
                         &run.record) != 0) {
    refuse(FormatText("Unable to access the uninstall information for:\r\n%s\r\n\r\nThe uninstallation cannot be "
                      "performed.",
                      productName.c_str()));
    return false;
  }
  return true;
}

}  // namespace

bool uninstallProduct(const std::string& name) {
  // An installation of the product that died half-way is rolled back first:
  // its journal says what it changed, and the record read below is the one
  // from before it.
  FinishAndLogEarlierJournal(name);
  Run run;
  if (!openRecord(run, name)) return false;
  readRecord(run, name);
  if (IsBlankName(installDir)) {
    refuse(FormatText("The uninstall information for %s is corrupt.\r\n\r\nThe uninstallation cannot be performed.",
                      productName.c_str()));
    plat::regCloseKey(run.record);
    return false;
  }
  if (!settings.ProductFlags.word1Has(kWord1NoBackgroundWindow)) {
    // The record keeps the colours and texts; the picture was saved beside it.
    const bool savedPicture = settings.ProductFlags.word1Has(kWord1SaveBackgroundPicture);
    CreateUninstallerBackground(settings,
                                savedPicture ? JoinPath(run.uninstallFolder, "Installer Background.BMP") : "");
  }
  UninstallContent content = readUninstallData(JoinPath(run.uninstallFolder, "Uninstall.DAT"));
  loadStrings(content);
  settings.AutoClose = std::move(content.autoClose);
  CloseListedWindows(kAutoCloseBeforeUninstall);
  if (!automaticMode && !AskYesNo(LanguageString(53), LanguageString(55))) endProcessCancelled();
  run.progress = settings.ProductFlags.word2Has(kWord2ShowProgressWindow);
  if (run.progress) CreateProgressWindow();
  run.sharedDir = readRecordText(run.record, "SharedPath");

  runRecordBatch(run, "UninstallBatch1", installDir, settings.ProductFlags.word1Has(kWord1HideUninstallBatch1));
  status(70);
  SetProgressPosition(1);
  if (!content.associations.empty()) {
    undoAssociations(content.associations, associationBackupNames(productName, name));
    plat::shChangeNotify(0x8000000, 0);
    WaitPhaseDelay(kPhaseWait);
  }
  status(67);
  SetProgressPosition(3);
  std::string fonts = readRecordText(run.record, "ProductFonts");
  if (!fonts.empty()) {
    bool ask = settings.ProductFlags.word1Has(kWord1AskBeforeFontRemoval) && !automaticMode;
    if (removeFonts(fonts, ask)) BroadcastFontChange();
    plat::regDeleteValue(run.record, "ProductFonts");
    WaitPhaseDelay(kPhaseWait);
  }
  // Values the installation wrote outside the product's keys (the author's
  // entries, fonts registered under a name that was already there) get
  // back what they held, and the keys made for them go.
  // What could not be undone stays in the record (kept by the error) for
  // a later run to try again.
  std::string changes = readRecordText(run.record, kRegistryChangesValue);
  if (!changes.empty()) {
    bool fontRemoved = false;
    std::vector<std::string> left = undoRegistryChanges(registryChangeList(changes), &fontRemoved);
    if (fontRemoved) BroadcastFontChange();
    std::string rest;
    for (const std::string& line : left) rest += line + "\r\n";
    RegWriteText(run.record, kRegistryChangesValue, rest, kRegEmptyDeletes);
    if (!left.empty()) errorText += "REGISTRY ERROR:  Unable to restore the registry values the installation changed.\r\n\r\n";
  }
  status(68);
  SetProgressPosition(5);
  if (!settings.ProductFlags.word2Has(kWord2KeepInstallLog)) RemoveFile(JoinPath(run.uninstallFolder, "Install.LOG"));
  std::string shared = readRecordText(run.record, "SharedFiles");
  if (!shared.empty()) {
    releaseSharedFiles(shared, settings.ProductFlags.word1Has(kWord1AskBeforeSharedRemoval) && !automaticMode);
    plat::regDeleteValue(run.record, "SharedFiles");
  }
  RestartPhaseTimer();
  SetProgressPosition(10);

  removeFiles(run, content);
  ForgetPendingOperations(run.removedFiles, nullptr);
  SetProgressPosition(93);
  removeFolders(run);
  removeThumbnailCache(installDir);
  removeThumbnailCache(run.uninstallFolder);
  writeUninstallData();
  clearUninstallEntries();
  removeStartMenu(run);

  status(69);
  SetProgressPosition(96);
  std::string productKey = readRecordText(run.record, "ProductRegistry");
  if (!productKey.empty()) {
    deleteProductKey(plat::kHkeyLocalMachine, productKey);
    deleteProductKey(plat::kHkeyCurrentUser, productKey);
  }
  plat::regDeleteValue(run.record, "ProductRegistry");
  if (!content.firewallLines.empty()) removeFirewallRules(content.firewallLines);
  if (settings.ProductFlags.word1Has(kWord1RemoveWholeFolder)) removeWholeFolder(run);
  SetProgressPosition(98);
  // The shared folder may be the Common Files folder itself.
  if (!run.sharedDir.empty() && !IsProtectedFolder(run.sharedDir)) RemoveFolder(run.sharedDir);
  if (errorText.empty()) finishClean(run, name);

  if (run.record) plat::regCloseKey(run.record);
  SetProgressPosition(100);
  if (run.redirected) plat::revertWow64FsRedirection(run.redirection);
  if (run.progress) {
    WaitPhaseDelay(kPhaseWait);
    DestroyProgressWindow();
  }
  if (!errorText.empty()) {
    showMessage(10, 20, plat::kMbIconWarning, errorText);
    return false;
  }
  showMessage(34, 15, plat::kMbIconInformation);
  if (settings.ProductFlags.word2Has(kWord2RestartAfterUninstall) &&
      (automaticMode || AskYesNo(LanguageString(74), LanguageString(20))))
    RestartWindows();
  return true;
}
