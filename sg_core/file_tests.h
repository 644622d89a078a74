// Existence and lock tests and file attributes.
#pragma once

#include <cstdint>
#include <string>

// ReadFileAttributes of a missing file (-1 as a 32-bit value).
constexpr std::uint32_t kNoAttributes = 0xFFFFFFFFu;

// A file counts as present when it can be opened, or when opening it fails
// only because access is denied or another program is using it.
bool FileExists(const std::string& name);
// Another program holds the file so that it cannot be opened for reading
// and writing (after the usual half second of retries).
bool FileIsLocked(const std::string& name);
std::uint32_t ReadFileAttributes(const std::string& name);  // kNoAttributes when missing
bool HasReadOnly(const std::string& name);
// Adds or removes the read-only bit; true when nothing had to change.
bool SetReadOnly(const std::string& name, bool on);
bool ClearAttributes(const std::string& name, std::uint32_t bits);
// new = (value AND mask) OR (old AND NOT mask), written only when different.
bool ChangeAttributes(const std::string& name, std::uint32_t value, std::uint32_t mask);
