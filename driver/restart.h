// Whether Windows restarts at the end of an installation (the restart
// itself is run/restart_windows.h, which the uninstaller uses too).
#pragma once

#include "run/restart_windows.h"

// How the restart is decided.
enum class RestartChoice { kNone, kAsk, kRestart };
RestartChoice restartChoiceFor(bool restartRequired, bool automaticMode, bool askInAutomaticMode);

// The restart decision at the end of an installation: true when Windows is
// to be restarted.
bool decideRestart();
