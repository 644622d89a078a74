// The robust write of one installed file.
#pragma once

#include <cstdint>
#include <string>

#include "sg_core/datetime.h"

struct WriteOutcome {
  bool written = false;
  bool parked = false;  // replaced at the next restart instead
};

// Writes `size` bytes to `path` with up to three attempts; problems go to
// `problems`. `lastWrite` (local time, may be null) becomes the file's time.
// The bytes go to a copy beside the target that replaces it only once it is
// complete: whatever fails, an earlier file at `path` stays as it was.
WriteOutcome WriteInstalledFile(const std::string& path, const void* data, std::int32_t size,
                                const DateTime* lastWrite, std::string& problems, std::uint32_t attributes,
                                bool existed);
