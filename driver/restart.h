// Restarting Windows when a file waits for the next restart.
#pragma once

#include "run/restart_windows.h"

// How the restart is decided.
enum class RestartChoice { kNone, kAsk, kRestart };
RestartChoice restartChoiceFor(bool restartRequired, bool automaticMode, bool askInAutomaticMode);

// The restart decision at the end of an installation: true when Windows is
// to be restarted.
bool decideRestart();
