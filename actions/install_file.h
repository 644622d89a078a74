// Installing one extracted file at its target, with the replacement rules
// (by version, by date, by existence) and the robust write.
#pragma once

#include "archive/file_record.h"
#include "archive/target_path.h"

// Called by the extraction loop for every file record, with the target
// already computed and the file bytes (record.bytes, record.size) checked.
// True when the file was written at its target now.
bool InstallFile(const FileRecord& record, const FileTarget& target);
