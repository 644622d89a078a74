// Shared files, COM servers and type libraries of this installation.
#pragma once

#include <string>

#include "archive/file_record.h"

// Notes an extracted file in the shared-file, COM-server and type-library
// lists by its kind; the extraction loop calls it for every record right
// before InstallFile, so a shared file is counted even when it is kept.
void addToSharedLists(const FileRecordFields& record, const std::string& target);
