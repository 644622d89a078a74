// Installing one extracted file at its target, with the replacement rules
// (by version, by date, by existence) and the robust write.
#pragma once

#include <string>

#include "archive/file_record.h"
#include "archive/target_path.h"
#include "sg_core/datetime.h"

// Called by the extraction loop for every file record, with the target
// already computed and the file bytes (record.bytes, record.size) checked.
// True when the file was written at its target now.
bool InstallFile(const FileRecord& record, const FileTarget& target);

// While the extraction loop runs, files come folder by folder, so the folder
// InstallFile last created or found is remembered and the next file in the
// same folder skips CreateFolderTree's probes of the disk (several system
// calls per file). Outside that loop every file's folder is checked, so a
// caller that changes the disk between calls sees no stale folder.
void RememberPreparedFolders(bool on);

// Steps of other parts of the installation that InstallFile takes for a
// file; their owners set them at start-up. A null entry leaves the step out.
struct InstallFileServices {
  // A file that passed the checks and asks for a shortcut (kind 0 with
  // shortcut bits, kind 5) adds its shortcut before it is written.
  void (*addShortcut)(const FileRecordFields& record, const std::string& target) = nullptr;
  // A written font file (kind 4) is registered under its name (FileText);
  // a shared font stays out of the list the uninstaller removes.
  // `existed`: the file was there before this installation wrote it.
  void (*registerFont)(const std::string& path, const std::string& fontName, bool shared, bool existed) = nullptr;
};
extern InstallFileServices installFileServices;

// The record's time as a local date and time (hour -1 when it has none).
DateTime RecordTime(const FileTimeFields& time);
// Orders two times by date and then time of day; a missing date or a
// missing time of day counts as later than a present one.
int CompareFileTimes(const DateTime& a, const DateTime& b);
