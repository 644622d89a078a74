// The builder's boundary with the file names of the machine it runs on.
//
// Inside the builder every file name is UTF-8 text (the project file is
// UTF-8, and so is what the command line hands over). POSIX systems take
// those bytes as they are. Windows reads a narrow name in the ANSI code
// page, both in the C library (fopen, stat) and in std::filesystem's
// conversion from std::string, so a name with letters beyond that code page
// (or any non-ASCII name, whose UTF-8 bytes are not its ANSI bytes) would
// open the wrong file or none. These helpers carry the name over in UTF-16
// there, the wide API.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace builder {

// A UTF-8 name as the host's path, and a host path as UTF-8 text.
std::filesystem::path hostPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);
// The same with '/' between the parts on every system (relative names of a
// file set, which the patterns compare).
std::string utf8GenericPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 name (mode as for fopen; always give "b").
std::FILE* openHostFile(const std::string& utf8, const char* mode);

// The last-write time of a file in seconds since 1970 (UTC); false when the
// file cannot be looked at.
bool hostModificationTime(const std::string& utf8, std::time_t* seconds);

// The running builder's own file, empty when the system does not say.
std::filesystem::path ownExecutable();

}  // namespace builder
