// Where a file of the data area goes.
//
// A record names its target in one of three ways: a folder (or full path)
// of its own in DestinationFolder, the data folder (FileFlags 0x40), or the
// default folder of its DestinationKind. A DestinationFolder without any
// "\" is a new name for the file in the folder it would go to anyway.
#pragma once

#include <cstdint>
#include <string>

#include "archive/file_record.h"

// The folders the rules need, already looked up and expanded.
struct TargetFolders {
  std::string installDir;
  std::string sharedPath;
  std::string fontsFolder;   // "%FontDir%"
  std::string systemFolder;  // "%SystemDir%"
  std::string dataFolder;    // installDir joined with UninstallSubdir
  // Expands the folder variables of a record's own folder; null leaves the
  // text as it is.
  std::string (*expandFolderVariables)(const std::string& text) = nullptr;
};

struct FileTarget {
  std::string path;
  // The record chose the folder itself (its own DestinationFolder, or the
  // installation folder of kinds 0, 5 and 9): the folder is then created
  // and recorded for removal by the file rules.
  bool placedByOwnFolder = false;
};

// The default folder of a DestinationKind, or false for a kind without one.
bool defaultFolderOfKind(std::int32_t kind, const TargetFolders& folders, std::string* folder);

// Computes the target of `record`; a DestinationFolder without "\" replaces
// record->FileName and is then treated as empty. 0 on success, 110 for a
// kind without default folder when the record names no folder of its own.
int computeTargetPath(FileRecordFields* record, const TargetFolders& folders, FileTarget* out);
