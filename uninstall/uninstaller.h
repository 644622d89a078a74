// The uninstallation run, chosen by /u:"name" on the command line.
#pragma once

#include <string>

// Removes the product recorded under `name`. True when everything was
// removed (the caller then schedules the self-deletion); false when the run
// refused to start or problems remained. A No to the confirmation ends the
// process inside it.
bool uninstallProduct(const std::string& name);
// Writes and starts the batch that deletes the uninstaller after it exits:
// 0 started, 1 batch file not writable, 2 command processor not started.
int scheduleSelfDeletion();
