// The real routines behind the sequence's phase table.
#include "driver/phases.h"

#include "actions/associations.h"
#include "actions/batch.h"
#include "actions/extract_files.h"
#include "actions/file_deletions.h"
#include "actions/firewall.h"
#include "actions/folder_variables.h"
#include "actions/fonts.h"
#include "actions/path_line.h"
#include "actions/pending_operations.h"
#include "actions/processes.h"
#include "actions/product_keys.h"
#include "actions/registration.h"
#include "actions/shortcuts.h"
#include "archive/archive_errors.h"
#include "archive/data_area.h"
#include "archive/descramble.h"
#include "archive/locate.h"
#include "archive/settings_load.h"
#include "archive/unpack.h"
#include "driver/restart.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "ui/background_window.h"
#include "ui/install_dir.h"
#include "ui/progress.h"
#include "uninstall/record.h"
#include "uninstall/uninstall_data.h"

namespace {

// Descrambled with the header's check word, unpacked, then read field by
// field; a block that does not unpack is a damaged installer.
void readSettingsBlock(std::string packed) {
  // Undone in place first, because the packed data is still scrambled until then. The key comes
  // from archiveHeader, so the header must have been read before this runs; runInstallation calls
  // locateArchive just ahead of it.
  descramble(&packed, archiveHeader.SettingsCheck);
  if (!unpackBlock(&packed)) reportCorrupt(kErrorSettingsUnpack);
  // The stream takes over the unpacked bytes by move, so packed must not be used after this line.
  SettingsStream stream(std::move(packed));
  loadSettings(&stream, archiveHeader.SettingsCheck, archiveLocation.ownFileSize);
}

// Stores its result in the global uninstallerImage. Three of its inputs come from settings, so it
// must run after readSettingsBlock has loaded them; runInstallation keeps that order.
void buildImage() {
  uninstallerImage = buildUninstallerImage(archiveLocation, archiveHeader, settings.ProductFlags.word2(),
                                           settings.UninstallerPatchOffset, settings.UninstallerPatch);
}

// The data area lives from its assembly until the files are out of it.
AssembledDataArea dataArea;
// The table's entries take no arguments, so the area passes from this phase to extractData through
// the file-level variable. A second call replaces the earlier area.
void assembleData() { dataArea = assembleDataArea(); }
// Needs assembleData to have run; before that, dataArea is only default-constructed.
void extractData() { extractFiles(&dataArea); }

// Binds the two run-wide variables that the argument-free table entry can't carry. The sequence
// calls it after extractFiles.
void forgetPending() { ForgetPendingOperations(writtenFiles, &logText); }

// ExpandFolderVariables edits its argument, so the text is taken by value: a caller passing
// settings.FinishRunCommand gets the expanded copy and the setting keeps its variables.
std::string expandFolders(std::string text) {
  ExpandFolderVariables(text);
  return text;
}

// Evaluated by the compiler, so that the table the sequence calls is data
// from the start: filled at start-up it cost ten bytes of code per routine.
constexpr InstallationPhases realPhases() {
  InstallationPhases p{};
  p.locateArchive = locateArchive;
  p.readSettings = readSettingsBlock;
  p.buildUninstallerImage = buildImage;
  p.unpackFirstChunkAhead = BeginFirstChunkAhead;
  p.assembleDataArea = assembleData;
  p.extractFiles = extractData;

  p.languageString = LanguageString;
  p.closeListedWindows = CloseListedWindows;
  p.runLanguagePage = RunLanguagePage;
  p.setBackgroundTitle = SetBackgroundFallbackTitle;
  p.runGreetingPage = RunGreetingPage;
  p.runPasswordPage = RunPasswordPage;
  p.runTextPage = RunTextPage;
  p.askYesNo = AskYesNo;
  p.askOkCancel = AskOkCancel;
  p.chooseInstallDir = ChooseInstallDir;
  p.createProgressWindow = CreateProgressWindow;
  p.destroyProgressWindow = DestroyProgressWindow;
  p.setProgressStatus = SetProgressStatus;
  p.setProgressPosition = SetProgressPosition;
  p.restartPhaseTimer = RestartPhaseTimer;
  p.waitPhaseDelay = WaitPhaseDelay;
  p.backgroundPictureLoaded = BackgroundPictureLoaded;
  p.saveBackgroundPicture = SaveBackgroundPicture;

  p.grantFolderRights = GrantFolderRights;
  p.runBatch = RunBatch;
  p.deleteListedFiles = DeleteListedFiles;
  p.announceFonts = AnnounceFonts;
  p.forgetPendingOperations = forgetPending;
  p.countSharedFiles = CountSharedFiles;
  p.registerComponents = RegisterComponents;
  p.createShortcuts = CreateShortcuts;
  p.refreshDesktop = RefreshDesktop;
  p.createProductKeys = CreateProductKeys;
  p.registerAssociations = RegisterAssociations;
  p.addFirewallRules = AddFirewallRules;
  p.addPathLine = AddPathLine;
  p.runProcess = RunProcess;
  p.shellOpen = ShellOpen;
  p.expandFolderVariables = expandFolders;

  p.isProductInstalled = isProductInstalled;
  p.writeUninstallRecord = writeUninstallRecord;
  p.writeUninstallData = writeUninstallData;
  p.writeInstallLog = writeInstallLog;
  p.viewInstallLog = viewInstallLog;

  p.fontInstalled = [] { return fontInstalled; };
  p.desktopLinkAttempted = [] { return desktopLinkAttempted; };
  p.restartWindows = RestartWindows;
  return p;
}

constexpr InstallationPhases kRealPhases = realPhases();

}  // namespace

InstallationPhases realInstallationPhases() { return kRealPhases; }

InstallationPhases installationPhases = kRealPhases;
