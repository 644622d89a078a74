// The installation sequence. The order is fixed: nothing on the machine
// changes before the folder step, so a cancel up to there leaves no trace;
// from the folder's rights on, every step changes the machine and a later
// failure leaves what was done in place, unless the settings ask for a
// rollback (driver/rollback_run.h): then a cancel or a failure undoes it.
#include "driver/sequence.h"

#include "actions/folder_variables.h"
#include "archive/data_area.h"
#include "archive/settings.h"
#include "archive/settings_load.h"
#include "driver/exit_actions.h"
#include "driver/phases.h"
#include "driver/restart.h"
#include "driver/rollback_run.h"
#include "driver/saved_files.h"
#include "driver/system_checks.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "run/end_process.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/disk_file.h"
#include "sg_core/file_specs.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "ui/background_window.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/entries.h"
#include "uninstall/uninstall_data.h"

namespace {

const InstallationPhases& phases() { return installationPhases; }
std::string text(int n) { return installationPhases.languageString(n); }

// A status step restarts the phase timer, then shows string n as it stands.
void status(int n) {
  phases().restartPhaseTimer();
  phases().setProgressStatus(text(n));
}
void progress(int percent) { phases().setProgressPosition(percent); }
void wait() { phases().waitPhaseDelay(settings.PhaseDelay); }

void endUnless(bool goOn) {
  if (!goOn) endProcess();
}
// A page the user did not confirm.
void cancelUnless(bool goOn) {
  if (!goOn) endProcessCancelled();
}

// The first entry of a list of texts becomes string n, then every entry
// that is not blank is shown; the list keeps the inserted entry, so the
// saved files include it.
void showTextPages(std::vector<std::string>& texts, int first, TextPageKind kind) {
  texts.insert(texts.begin(), text(first));
  for (std::string& entry : texts) {
    if (IsBlankName(entry)) continue;
    cancelUnless(phases().runTextPage(kind, entry));
  }
}

void runBatch(const std::string& batch, const std::string& addition, std::uint32_t hiddenFlag) {
  phases().runBatch(installDir, settings.ProductFlags.word1Has(hiddenFlag), batchWithAddition(batch, addition));
}

// Steps 2 to 12: questions and checks; nothing is changed on the machine.
void runChecksAndPages() {
  phases().closeListedWindows(kAutoCloseBeforeInstall);

  if (settings.Languages.LanguageNames.size() != 1 && !automaticMode) cancelUnless(phases().runLanguagePage());
  phases().setBackgroundTitle(text(0));

  endUnless(check64BitSystem());
  endUnless(checkExcludedSystem());
  endUnless(checkRights());
  endUnless(checkMasterProduct());
  readPreviousInstall();

  if (!automaticMode && !settings.ProductFlags.word2Has(kWord2NoGreetingPage))
    cancelUnless(phases().runGreetingPage(text(1)));
  cancelUnless(phases().runPasswordPage());  // in automatic mode too
  if (!automaticMode) {
    showTextPages(settings.LicenseTexts, 63, TextPageKind::License);
    showTextPages(settings.ReadmeTexts, 64, TextPageKind::Readme);
  }
  // The folder step may make the installation folder: the journal is
  // there before it.
  beginRollbackJournal();
  phases().chooseInstallDir();
}

// Steps 13 to 31: the work.
void runWork() {
  const ProductFlags& flags = settings.ProductFlags;
  const bool uninstallSupport = flags.word1Has(kWord1UninstallSupport);
  markWorkBegun();
  phases().grantFolderRights(installDir);

  dataFolder = JoinPath(installDir, settings.UninstallSubdir);
  runBatch(settings.PreInstallBatch, batchAddition1, kWord1HidePreInstallBatch);

  // Unseen work first, so that the window's creation does not wait for it.
  phases().unpackFirstChunkAhead();
  if (flags.word2Has(kWord2ShowProgressWindow)) phases().createProgressWindow();
  status(8);
  progress(2);

  phases().assembleDataArea();

  if (!settings.UninstallSubdir.empty()) CreateFolderTree(dataFolder);
  if (!settings.SharedPath.empty()) {
    CreateFolderTree(settings.SharedPath);
    phases().grantFolderRights(settings.SharedPath);
  }
  progress(26);
  phases().deleteListedFiles();
  progress(27);
  clearUninstallEntries();

  phases().extractFiles();
  if (phases().fontInstalled()) phases().announceFonts();
  progress(91);
  phases().forgetPendingOperations();
  progress(92);
  if (uninstallSupport) phases().countSharedFiles();
  progress(93);
  phases().registerComponents();

  wait();
  status(32);
  progress(95);
  phases().createShortcuts();

  wait();
  progress(97);
  saveInstalledFiles();

  progress(98);
  phases().createProductKeys();
  phases().registerAssociations();
  phases().addFirewallRules();
  if (flags.word1Has(kWord1AddToPath)) phases().addPathLine();

  progress(99);
  if (uninstallSupport) phases().writeUninstallRecord();

  wait();
  status(36);
  progress(100);
  if (uninstallSupport && !phases().writeUninstallData())
    errorText += text(31) + " " + uninstallDataPath() + "\r\n" + plat::formatSystemMessage(plat::getLastError()) +
                 "\r\n";

  runBatch(settings.PostInstallBatch, batchAddition2, kWord1HidePostInstallBatch);
  if (phases().desktopLinkAttempted()) phases().refreshDesktop(settings.ShortcutMode == 1);

  wait();
  phases().destroyProgressWindow();
  commitInstallation();
}

// Steps 32 to 38: the log, the restart, the exit batch and the exit actions.
void runEnd() {
  if (!runOnExit.empty()) logText += "Launch on exit: " + runOnExit + "\r\n";
  phases().writeInstallLog(reinstall, true, errorText);
  const bool restart = decideRestart();

  runBatch(settings.ExitBatch, batchAddition3, kWord1HideExitBatch);
  removeEmptyFolders();
  if (settings.ProductFlags.word2Has(kWord2Target64Bit) && fsRedirectionDisabled) {
    plat::revertWow64FsRedirection(fsRedirectionCookie);
    fsRedirectionDisabled = false;
  }
  performExitActions(restart);
}

// Hooks that reach the phases through the table, so that scripted phases
// are seen by the archive and log code as well.
void showStatus(int n) { status(n); }
void restartTimer() { phases().restartPhaseTimer(); }
void waitDelay() { wait(); }
void setPosition(int percent) { progress(percent); }
bool askOkCancel(const std::string& t, const std::string& caption) { return phases().askOkCancel(t, caption); }
std::string resolveRelative(const std::string& path, const std::string& base) {
  std::string out = path;
  ResolveRelative(out, base);
  return out;
}

}  // namespace

std::string batchWithAddition(const std::string& batch, const std::string& addition) {
  std::string out = batch;
  if (out.empty() || (out.back() != '\r' && out.back() != '\n')) out += "\r\n";
  return out + addition;
}

void wireInstallerServices() {
  // The failure reports, the log and endProcess reach the windows through
  // the hooks the interface sets.
  ConnectUserInterface();
  registerFolderVariableServices();
  settingsServices.createBackgroundWindow = CreateInstallerBackground;
  settingsServices.resolveRelative = resolveRelative;

  dataAreaUi.setProgressPosition = setPosition;
  dataAreaUi.showStatus = showStatus;
  dataAreaUi.restartPhaseTimer = restartTimer;
  dataAreaUi.waitPhaseDelay = waitDelay;
  dataAreaUi.askOkCancel = askOkCancel;
  dataAreaUi.pumpMessages = PumpMessagesNowAndThen;
  dataAreaUi.showPendingStatus = ShowPendingProgressStatus;
  // A file held by another program can keep the run waiting: its name shows
  // meanwhile, even when the throttle had held its line back.
  beforeHeldFileWait = ShowPendingProgressStatus;
  endProcessHooks.rollBack = rollBackUnfinishedRun;
}

void runInstallationPhases() {
  useStandardExitCodes(settings.ProductFlags.word2Has(kWord2StandardExitCodes));
  runChecksAndPages();
  runWork();
  runEnd();
  // Problems reported to the user make the run a failure for the tools
  // that read the exit code, even though the installation went on.
  if (!errorText.empty())
    noteRunOutcome(RunOutcome::Failed);
  else if (settings.ProductFlags.word1Has(kWord1RestartRequired))
    noteRunOutcome(RunOutcome::SucceededRestartNeeded);
  else
    noteRunOutcome(RunOutcome::Succeeded);
  endProcess();
}

void runInstallation() {
  wireInstallerServices();
  const InstallationPhases& p = phases();
  std::string packedSettings = p.locateArchive(ownPath);
  p.readSettings(std::move(packedSettings));
  finishEarlierRun();
  p.buildUninstallerImage();
  runInstallationPhases();
}
