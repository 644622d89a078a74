// Start-up of the installer executable.
#pragma once

// Runs the program: command line, mode, installation or uninstallation.
// Never returns; every path ends the process.
[[noreturn]] void runStub();
