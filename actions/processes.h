// Starting programs and documents, and folder rights.
#pragma once

#include <cstdint>
#include <string>

// Options of RunProcess.
constexpr std::uint32_t kRunWait = 0x1;
constexpr std::uint32_t kRunHidden = 0x10;
constexpr std::uint32_t kRunKeepInterfaceAlive = 0x100;
// RunProcess results besides an exit code.
constexpr std::uint32_t kRunStartedNoWait = 0x80000001u;
constexpr std::uint32_t kRunNotStarted = 0x80000000u;

std::uint32_t RunProcess(const std::string& commandLine, std::uint32_t options, const std::string& folder);
// Opens `file` through the shell; true on success.
bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               const std::string& verb, int show);
// Gives every user full access to `folder` (only with the settings' flag).
void GrantFolderRights(const std::string& folder);
