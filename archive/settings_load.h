// The installer's reading of its settings block, over the running system.
//
// loadSettings runs readSettings (archive/settings_reader.h) into the
// process-wide `settings` and command-line options, with the system actions
// the block asks for, and ends the run through the corrupt-installer report
// when the block is damaged.
#pragma once

#include <cstdint>
#include <string>

#include "archive/settings.h"
#include "archive/settings_stream.h"

// Routines of other subsystems the block needs while it is read: the
// background window and the folder lookups and rules of the folder
// variables and of relative paths. Their owners set them at start-up,
// before loadSettings runs; a null entry leaves its step out (the folder
// text then stays as it is).
struct SettingsServices {
  // Creates the background window from the fields read so far.
  void (*createBackgroundWindow)(const Settings& settings) = nullptr;
  // The Common Files folder ("%CommonDir%") and the Program Files folder
  // ("%ProgramsDir%") as looked up, in the 32-bit view.
  std::string (*commonFilesFolder)() = nullptr;
  std::string (*programFilesFolder)() = nullptr;
  std::string (*expandFolderVariables)(const std::string& text) = nullptr;
  // `path` made absolute against `base`.
  std::string (*resolveRelative)(const std::string& path, const std::string& base) = nullptr;
};
extern SettingsServices settingsServices;

// Whether file-system redirection was switched off while the settings were
// read, and what switching it on again needs.
extern bool fsRedirectionDisabled;
extern std::uintptr_t fsRedirectionCookie;

// Reads the unpacked block into `settings`, completing productName,
// uninstallName and automaticMode. `settingsCheck` is the archive header's
// check word, `ownFileSize` the executable's size. Returns only when the
// block is sound; otherwise reportCorrupt with the block's error code.
void loadSettings(SettingsStream* stream, std::uint32_t settingsCheck, std::int64_t ownFileSize);

// The 64-bit bases of the two folder defaults: the shared folder's base is
// the Common Files folder with its first " (x86)" removed, the installation
// folder's base the Program Files folder without a trailing " (x86)".
std::string commonFilesFor64Bit(const std::string& folder);
std::string programFilesFor64Bit(const std::string& folder);
