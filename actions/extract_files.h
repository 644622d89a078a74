// The run's extraction: every file of the data area goes through the
// shared-file lists and the file rules.
#pragma once

#include "archive/data_area.h"

// Extracts the data area of this run into the installation folder; releases
// the area's memory at the end. Ends the process on failure.
void extractFiles(AssembledDataArea* area);
