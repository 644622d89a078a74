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
  std::vector<ExitAction> actions;
  if (!f.problems && f.hasRunOnExit) actions.push_back(ExitAction::kRunOnExit);
  if (f.openAtExit) actions.push_back(ExitAction::kOpenTarget);
  if (f.runAtExit) actions.push_back(ExitAction::kRunCommand);
  if (f.viewLogAtExit) actions.push_back(ExitAction::kViewLog);
  return actions;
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
