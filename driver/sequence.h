// The installation sequence: every phase of an installation, in order.
#pragma once

// Runs the installation from locating the archive to the exit actions.
// Never returns; every path ends in endProcess.
[[noreturn]] void runInstallation();
