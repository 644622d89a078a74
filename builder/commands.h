// The subcommands of vorlune-build. Each lives in its own cmd_*.cpp and is
// registered from main.cpp; a command's callback leaves its exit status in
// *status (0 success, 1 failure after printing a message to stderr).
#pragma once

#include <CLI/CLI.hpp>

namespace builder {

void registerPackCommand(CLI::App& app, int* status);
void registerUnpackCommand(CLI::App& app, int* status);
void registerInspectCommand(CLI::App& app, int* status);
void registerBuildCommand(CLI::App& app, int* status);

// Prints "vorlune-build: <message>" to stderr and returns 1.
int commandError(const std::string& message);

}  // namespace builder
