// Making the links of the shortcut records in every place they ask for,
// and recording each for removal.
#include "actions/shortcuts.h"

#include "actions/folder_variables.h"
#include "actions/format_text.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/change_hooks.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/system_error.h"
#include "sg_core/whole_file.h"
#include "ui/language_string.h"
#include "ui/run_placeholders.h"
#include "uninstall/entries.h"

// Set before the link is created, so it stays true even when that creation fails.
bool desktopLinkAttempted = false;

namespace {

constexpr int kStringUninstallerLink = 33;
constexpr int kStringWriteProblem = 31;
constexpr int kStringLogLink = 86;
constexpr std::int32_t kShcneUpdateDir = 0x1000;
constexpr std::uint32_t kShcnfPath = 1;

// Mode 1 puts links in the folders shared by all users; any other value means the current user's
// folders.
bool allUsersMode() { return settings.ShortcutMode == 1; }
bool detailed() { return settings.ProductFlags.word1Has(kWord1DetailedLog); }
std::string desktopFolder(bool allUsers) { return allUsers ? DesktopAllDir() : DesktopDir(); }
std::string startMenuFolder(bool allUsers) { return allUsers ? SMProgramsAllDir() : SMProgramsDir(); }
std::string startupFolder(bool allUsers) { return allUsers ? StartupAllDir() : StartupDir(); }

std::string uninstallerPath() { return JoinPath(UninstallDirFolder(), settings.UninstallerName); }
// The quotes keep a name with spaces together as one argument.
std::string uninstallerArguments() { return "/u:\"" + uninstallName + "\""; }

// The last error is read first, because fetching and formatting the texts below may change it.
// Call this directly after the failed link, with nothing in between that could set another error.
void writeProblem(const std::string& link) {
  std::uint32_t error = plat::getLastError();
  errorText += FormatText("%s %s\r\n%s\r\n", LanguageString(kStringWriteProblem).c_str(), link.c_str(),
                          SystemErrorText(error).c_str());
}

// Platform 1 with version 4.0 is Windows 95 and with 4.10 Windows 98; Windows Me (4.90) does not
// match. A failed version query counts as no.
bool isWindows9x() {
  plat::OsVersion os;
  return plat::getVersionEx(&os) && os.platformId == 1 && os.major == 4 && (os.minor == 0 || os.minor == 10);
}

// One run's state: the log group and the product's desktop folder.
class LinkRun {
 public:
  explicit LinkRun(bool listEmpty) : listEmpty_(listEmpty) {}

  // The four places are independent: one record may ask for several, and a failure in one is
  // reported without stopping the rest. The record is prepared once, in place, before its fields
  // are used.
  void make(ShortcutRecord& record) {
    PrepareShortcut(record);
    // Tested after PrepareShortcut, which may fill in the name. "Tools\Editor" puts the link in a
    // subfolder that is recorded for removal too; with plain "Editor" the link lies directly in
    // the desktop, start-menu or startup location, and that folder is not recorded.
    const bool inSubfolder = record.Name.find('\\') != std::string::npos;
    if (record.OnDesktop) {
      desktopLinkAttempted = true;
      bool productFolder = !settings.DesktopFolderName.empty();
      // With a product folder, the first such link also creates that folder and records it.
      std::string link = JoinPath(productFolder ? productDesktopFolder() : desktopFolder(allUsersMode()), record.Name);
      if (plain(link, record)) {
        log(productFolder ? "Desktop Folder Shortcut(%s) >>> %s\r\n" : "Desktop Shortcut(%s) >>> %s\r\n",
            record.Name, link);
        // By now plain() has put the final file name into link, so the log and the uninstall entry
        // name the file with its ending.
        recordLink(record, link, "", inSubfolder);
      }
    }
    if (record.InStartMenu) {
      StartMenuLinkResult r = StartMenuLink(JoinPath(settings.ProductStartMenu, record.Name), record.Target,
                                            record.Arguments, record.WorkingFolder, record.Icon, allUsersMode());
      if (r.ok) {
        log("Start Menu Shortcut(%s) >>> %s\r\n", record.Name, r.link);
        recordLink(record, r.link, r.secondLink, inSubfolder);
      } else {
        // This reports the first link's error, which StartMenuLink restores after trying the
        // second link.
        writeProblem(r.link);
      }
    }
    if (record.InStartup) {
      std::string link = JoinPath(startupFolder(allUsersMode()), record.Name);
      if (plain(link, record)) {
        log("Startup Shortcut(%s) >>> %s\r\n", record.Name, link);
        recordLink(record, link, "", inSubfolder);
      }
    }
    if (!record.Folder.empty()) {
      // Expanded in a copy, so the record keeps its folder text with the variables.
      std::string folder = record.Folder;
      ExpandFolderVariables(folder);
      std::string link = JoinPath(folder, record.Name);
      if (plain(link, record)) {
        log("Shortcut(%s) >>> %s\r\n", record.Name, link);
        // The link's folder is recorded whatever the name looks like.
        recordLink(record, link, "", true);
      }
    }
  }

  // These links bypass make() and PrepareShortcut: target and arguments are complete already, and
  // the empty icon makes CreateShellLink use the uninstaller's own.
  void uninstallerLinks() {
    const std::string name = LanguageString(kStringUninstallerLink);
    if (settings.ProductFlags.word1Has(kWord1UninstallerStartMenuLink)) {
      StartMenuLinkResult r = StartMenuLink(JoinPath(settings.ProductStartMenu, name), uninstallerPath(),
                                            uninstallerArguments(), "", "", allUsersMode());
      if (r.ok) {
        uninstallerLine(r.link);
        addUninstallEntry(r.link, kUninstallFile);
        if (!r.secondLink.empty()) addUninstallEntry(r.secondLink, kUninstallFile);
      } else {
        writeProblem(r.link);
      }
    }
    if (settings.ProductFlags.word2Has(kWord2UninstallerDataFolderLink)) {
      std::string link = JoinPath(UninstallDirFolder(), name);
      if (CreateShellLink(link, uninstallerPath(), uninstallerArguments(), "", "")) {
        uninstallerLine(link);
        addUninstallEntry(link, kUninstallFile);
      } else {
        writeProblem(link);
      }
    }
  }

  // Makes a link in the root of the installation drive, and only when that drive is removable.
  // Without a target or a drive letter nothing happens.
  void rootLink() {
    if (settings.RootShortcutTarget.empty()) return;
    char letter = DriveLetter(installDir);
    if (!letter) return;
    // The drive type is asked for the root path, such as "E:\".
    if (plat::getDriveType(std::string(1, letter) + ":\\") != plat::kDriveRemovable) return;
    std::string target = settings.RootShortcutTarget;
    ExpandFolderVariables(target);
    std::string name = settings.RootShortcutName;
    // Placeholders go first, so folder variables in the text they bring in are expanded by the
    // next call.
    ReplacePlaceholders(name);
    ExpandFolderVariables(name);
    // Letter E and name "Start" give "E:\Start.lnk"; LinkFileName then has no ending to add.
    std::string link = FormatText("%c:\\%s.lnk", letter, name.c_str());
    if (CreateShellLink(link, target, "", "", "")) {
      log("Root Shortcut(%s) >>> %s\r\n", name, link);
      addUninstallEntry(link, kUninstallFile);
    } else {
      writeProblem(link);
    }
  }

 private:
  // On success link holds the name with its ending. On failure the problem is already reported
  // here, so callers just skip logging and recording.
  bool plain(std::string& link, const ShortcutRecord& record) {
    if (CreateShellLink(link, record.Target, record.Arguments, record.WorkingFolder, record.Icon)) return true;
    writeProblem(link);
    return false;
  }

  void log(const char* format, const std::string& name, const std::string& link) {
    if (detailed()) logText += FormatText(format, name.c_str(), link.c_str());
  }

  // CreateShortcuts writes the blank line before the group when its list has records. With an
  // empty list it is written here, once, ahead of the first uninstaller line.
  void uninstallerLine(const std::string& link) {
    if (!detailed()) return;
    if (listEmpty_ && !uninstallerGroup_) logText += "\r\n";
    uninstallerGroup_ = true;
    logText += FormatText("Uninstaller Shortcut >>> %s\r\n", link.c_str());
  }

  // NoRemoval leaves out the link and its folder alike. The product's desktop folder is not
  // covered by it, since productDesktopFolder() records that itself.
  void recordLink(const ShortcutRecord& record, const std::string& link, const std::string& second,
                  bool withFolder) {
    if (record.NoRemoval) return;
    addUninstallEntry(link, kUninstallFile);
    if (!second.empty()) addUninstallEntry(second, kUninstallFile);
    if (withFolder) {
      addUninstallEntry(FolderPart(link), kUninstallFolder);
      if (!second.empty()) addUninstallEntry(FolderPart(second), kUninstallFolder);
    }
  }

  // The product's folder on the desktop, made at its first link.
  const std::string& productDesktopFolder() {
    // A filled path means the folder was handled earlier in this run, so its entries, icon and
    // error texts are not repeated for later links.
    if (!desktopFolderPath_.empty()) return desktopFolderPath_;
    desktopFolderPath_ = JoinPath(desktopFolder(allUsersMode()), settings.DesktopFolderName);
    const std::string& folder = desktopFolderPath_;
    // A failure is reported but does not end the run; CreateShellLink tries to create the folder
    // again for each link.
    if (!CreateFolderTree(folder))
      errorText += FormatText("Failed to create directory %s: %s\r\n", folder.c_str(),
                              SystemErrorText(plat::getLastError()).c_str());
    const std::string ini = JoinPath(folder, "Desktop.ini");
    addUninstallEntry(ini, kUninstallFile);
    addUninstallEntry(folder, kUninstallFolder);
    if (settings.DesktopFolderIcon.empty()) return folder;
    const std::string icon = JoinPath(UninstallDirFolder(), "Desktop Icon.ico");
    // The setting holds the icon file's content, not a path. Without a written icon Desktop.ini is
    // left alone, so it cannot point to a missing file.
    if (WriteWholeFile(icon, settings.DesktopFolderIcon) != kFileOk) {
      errorText += FormatText("Failed to create Desktop shortcut folder icon \"%s\"\r\n", icon.c_str());
      return folder;
    }
    // Announced before the first of the two writes that change the file.
    NoteFileWrite(ini, true);
    plat::writePrivateProfileString(".ShellClassInfo", "IconFile", icon, ini);
    plat::writePrivateProfileString(".ShellClassInfo", "IconIndex", "0", ini);
    addUninstallEntry(icon, kUninstallFile);
    // Explorer reads Desktop.ini only in folders marked system or read-only. The attributes come
    // last, after the file has its content.
    ChangeAttributes(folder, plat::kAttrSystem, plat::kAttrSystem);
    ChangeAttributes(ini, plat::kAttrHidden | plat::kAttrSystem, plat::kAttrHidden | plat::kAttrSystem);
    return folder;
  }

  bool listEmpty_;
  bool uninstallerGroup_ = false;
  std::string desktopFolderPath_;
};

}  // namespace

// Returns false with a nonzero last error, which writeProblem turns into text. An existing file of
// the same name is replaced by the save, not treated as a failure.
bool CreateShellLink(std::string& link, const std::string& target, const std::string& arguments,
                     const std::string& workingFolder, const std::string& icon) {
  plat::ShellLink data;
  data.target = target;
  // Without an icon of its own the link shows the target's.
  data.icon = icon.empty() ? target : icon;
  data.arguments = arguments;
  data.workingFolder = LinkWorkingFolder(workingFolder);
  const std::string named = LinkFileName(link);
  // The result is not checked: if the folder is missing, saving the link fails and that is
  // reported.
  CreateFolderTree(FolderPart(named));
  // Must be asked before saving, because afterwards the file exists in either case.
  const bool earlier = plat::getFileAttributes(named) != plat::kInvalidAttributes;
  // On a refusal nothing is saved and link keeps the name it came with. The error is set here so
  // that the caller has a reason to show.
  if (!NoteFileWrite(named, false)) {
    plat::setLastError(plat::kErrorSharingViolation);
    return false;
  }
  int result = plat::saveShellLink(named, data);
  if (earlier && result != plat::kShellLinkSaved) NoteChangeFailed(named);
  // The name is only settled once the link object exists.
  if (result != plat::kShellLinkNoObject && result != plat::kShellLinkNoPersist) link = named;
  // A failure that left the last error at 0 would be reported with the text for success, so access
  // denied stands in.
  if (result != plat::kShellLinkSaved && plat::getLastError() == 0) plat::setLastError(plat::kErrorAccessDenied);
  return result == plat::kShellLinkSaved;
}

// ok and the last error describe the first link alone; the second is an extra whose failure is not
// reported.
StartMenuLinkResult StartMenuLink(const std::string& relativePath, const std::string& target,
                                  const std::string& arguments, const std::string& workingFolder,
                                  const std::string& icon, bool allUsers) {
  StartMenuLinkResult r;
  r.link = JoinPath(startMenuFolder(allUsers), relativePath);
  r.ok = CreateShellLink(r.link, target, arguments, workingFolder, icon);
  // Windows 95 and 98 show only the current user's start menu.
  if (allUsers && isWindows9x()) {
    std::string second = JoinPath(startMenuFolder(false), relativePath);
    // If both folders are the same, the link is already there. r.link has its ending by now, so
    // the second path gets one too before the comparison.
    if (!EqualsIgnoringCase(LinkFileName(second), r.link)) {
      // Kept across the second attempt, which may overwrite the error that the caller reports for
      // the first.
      std::uint32_t error = plat::getLastError();
      CreateShellLink(second, target, arguments, workingFolder, icon);
      r.secondLink = second;
      plat::setLastError(error);
    }
  }
  return r;
}

// Works on copies, so what PrepareShortcut changes stays out of settings.Shortcuts and
// shortcutList. Call it after extraction has filled shortcutList.
void CreateShortcuts() {
  // Appended one by one: the stub has the push of a record anyway, a range
  // insert would bring its own copy of the vector's insertion code.
  std::vector<ShortcutRecord> list;
  // The 2 leaves room for the uninstaller and log records added below.
  list.reserve(settings.Shortcuts.size() + shortcutList.size() + 2);
  for (const ShortcutRecord& r : settings.Shortcuts) list.push_back(r);
  for (const ShortcutRecord& r : shortcutList) list.push_back(r);
  const ProductFlags& flags = settings.ProductFlags;
  // This link goes through the list, so it lands in the product's desktop folder when one is set.
  if (flags.word1Has(kWord1UninstallSupport) && flags.word2Has(kWord2UninstallerDesktopLink)) {
    ShortcutRecord r;
    r.OnDesktop = 1;
    r.Target = uninstallerPath();
    r.Arguments = uninstallerArguments();
    r.Name = LanguageString(kStringUninstallerLink);
    list.push_back(r);
  }
  if (flags.word2Has(kWord2LogStartMenuLink)) {
    ShortcutRecord r;
    r.InStartMenu = 1;
    r.Target = installLogPath();
    r.Name = LanguageString(kStringLogLink);
    list.push_back(r);
  }
  if (!list.empty() && detailed()) logText += "\r\n";
  // Takes the list's state after the two optional records, matching the condition for the blank
  // line above.
  LinkRun run(list.empty());
  for (ShortcutRecord& record : list) run.make(record);
  if (flags.word1Has(kWord1UninstallSupport)) run.uninstallerLinks();
  run.rootLink();
}

void RefreshDesktop(bool allUsers) {
  std::string folder = desktopFolder(allUsers);
  // Without a desktop folder there is no path to notify the shell about.
  if (IsBlankName(folder)) return;
  plat::shChangeNotify(kShcneUpdateDir, kShcnfPath, folder);
}
