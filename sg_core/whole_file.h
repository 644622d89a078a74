// Whole-file helpers: each opens, does its work and closes.
#pragma once

#include <cstdint>
#include <string>

#include "sg_core/datetime.h"
#include "sg_core/file_error.h"

// The whole file into out (empty on failure). Files of 2 GiB or more give 16.
FileError ReadWholeFile(const std::string& name, std::string& out);
// Writes the file with length bytes; a length of kUpToZero writes up to the
// terminating zero. An existing file is replaced by a complete copy only, so
// a failure leaves it as it was; a new file that could not be written is
// removed again.
constexpr std::int32_t kUpToZero = INT32_MAX;
FileError WriteWholeFile(const std::string& name, const void* bytes, std::int32_t length);
FileError WriteWholeFile(const std::string& name, const std::string& text);
// A complete copy of the bytes beside `target`, for MoveOverFile to put in
// its place: made new in the target's own folder when copyPath is empty (its
// name goes to copyPath, also when the write then fails), rewritten
// otherwise; synced, and given lastWrite (local time) when one is given. A
// copy that failed stays for the caller to retry or remove.
bool WriteCopyBeside(const std::string& target, const void* bytes, std::int32_t length, const DateTime* lastWrite,
                     std::string& copyPath);
// A new file in the temporary folder holding the bytes; its name goes to
// nameOut even when writing fails.
bool WriteTempFile(const void* bytes, std::int32_t length, std::string& nameOut);
// The file's last-write time, given in local time.
bool SetFileLastWriteTime(const std::string& name, const DateTime& localTime);
