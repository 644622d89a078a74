// What happens when the installation is over: the restart, or the program
// given with /r and the summary page's ticked choices.
#pragma once

#include <string>
#include <vector>

enum class ExitAction { kRestart, kRunOnExit, kOpenTarget, kRunCommand, kViewLog };

// The actions in the order they run. A decided restart is the only action;
// the /r program runs only after a run without problems.
struct ExitFacts {
  bool restart = false;
  bool problems = false;  // errorText is not empty
  bool hasRunOnExit = false;
  bool openAtExit = false, runAtExit = false, viewLogAtExit = false;
};
std::vector<ExitAction> exitActionsFor(const ExitFacts& facts);

// Performs the exit actions of this run.
void performExitActions(bool restart);

// Removes SharedPath, dataFolder and installDir, in that order, where each
// is an empty folder.
void removeEmptyFolders();
