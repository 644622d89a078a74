// Finding the setup archive in the running executable.
#pragma once

#include <cstdint>
#include <string>

#include "archive/archive_state.h"

// Opens `ownPath` (or, failing that, the module file name), finds the .setup
// section, fills archiveLocation and archiveHeader, leaves archiveCursor
// behind the packed settings and returns the packed settings block, still
// scrambled. Every failure ends the process: "Error code 1" when the file
// cannot be opened, the archive notice when there is no .setup section, the
// version message for a newer format, else the corrupt-installer report.
std::string locateArchive(const std::string& ownPath);

// Whether the running program's file opens and holds no usable .setup
// section: then it is an uninstaller (or a bare stub), not a setup. A file
// that cannot be opened tells nothing (false).
bool ModuleLacksArchive();

// The executable without its .setup section, for writing as the uninstaller.
// Needs the settings' flag word 2 and UninstallerPatch (offset and bytes).
// A failure ends the process through the corrupt-installer report.
std::string buildUninstallerImage(const ArchiveLocation& location, const ArchiveHeader& header,
                                  std::uint32_t flagWord2, std::int32_t patchOffset, const std::string& patchBytes);
