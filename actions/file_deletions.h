// The listed file deletions done before the files are extracted.
#pragma once

#include <cstdint>

#include "archive/settings.h"
#include "sg_core/datetime.h"

// Runs the FileDeletions records of the settings: each pattern expanded and
// resolved against the installation folder, each matching file deleted when
// its condition holds (or scheduled for deletion at the next restart when
// the record allows it).
void DeleteListedFiles();

// Whether a file with this modification time (local) and size meets the
// record's condition. A condition on a date whose Value is no valid date
// ends the run through the corrupt-installer report (65).
bool DeletionConditionHolds(const FileDeletion& deletion, const DateTime& fileTime, std::uint64_t size);
