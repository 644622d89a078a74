// The exit actions and the removal of folders the installation left empty.
#include "driver/exit_actions.h"

#include "actions/protected_folders.h"
#include "archive/settings.h"
#include "driver/phases.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/folders.h"

namespace {

constexpr int kShowNormal = 1;  // SW_SHOWNORMAL

}  // namespace

std::vector<ExitAction> exitActionsFor(const ExitFacts& f) {
  if (f.restart) return {ExitAction::kRestart};
  // Collected in place and copied once: the list's own growth code would be
  // the only user of it in the stub.
  ExitAction actions[4];
  ExitAction* end = actions;
  if (!f.problems && f.hasRunOnExit) *end++ = ExitAction::kRunOnExit;
  if (f.openAtExit) *end++ = ExitAction::kOpenTarget;
  if (f.runAtExit) *end++ = ExitAction::kRunCommand;
  if (f.viewLogAtExit) *end++ = ExitAction::kViewLog;
  return std::vector<ExitAction>(actions, end);
}

void performExitActions(bool restart) {
  ExitFacts facts;
  facts.restart = restart;
  facts.problems = !errorText.empty();
  facts.hasRunOnExit = !runOnExit.empty();
  facts.openAtExit = openAtExit;
  facts.runAtExit = runAtExit;
  facts.viewLogAtExit = viewLogAtExit;
  const InstallationPhases& p = installationPhases;
  for (ExitAction action : exitActionsFor(facts)) {
    switch (action) {
      case ExitAction::kRestart: p.restartWindows(); break;
      case ExitAction::kRunOnExit: p.runProcess(runOnExit, 0, ""); break;
      case ExitAction::kOpenTarget:
        p.shellOpen(p.expandFolderVariables(settings.FinishOpenTarget), "", "", "", kShowNormal);
        break;
      case ExitAction::kRunCommand: p.runProcess(p.expandFolderVariables(settings.FinishRunCommand), 0, ""); break;
      case ExitAction::kViewLog: p.viewInstallLog(); break;
    }
  }
}

void removeEmptyFolders() {
  // RemoveFolder removes only an empty folder and leaves drive roots alone;
  // an empty Desktop or Common Files folder named as one of these is not
  // the product's to remove.
  for (const std::string* folder : {&settings.SharedPath, &dataFolder, &installDir}) {
    if (!folder->empty() && !IsProtectedFolder(*folder)) RemoveFolder(*folder);
  }
}
