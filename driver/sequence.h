// The installation sequence: every phase of an installation, in order.
#pragma once

#include <string>

// Runs the installation from locating the archive to the exit actions.
// Never returns; every path ends in endProcess.
[[noreturn]] void runInstallation();

// The phases after the archive (from the windows to close to the exit
// actions), over the settings already read. Never returns.
[[noreturn]] void runInstallationPhases();

// A batch text of the settings followed by a command-line addition: the
// batch always gets a line break before the addition (an empty batch too),
// unless it already ends in one.
std::string batchWithAddition(const std::string& batch, const std::string& addition);

// Connects the hooks of the archive, log and failure routines to the user
// interface and the folder lookups; done once before the archive is read.
void wireInstallerServices();
