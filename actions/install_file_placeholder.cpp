// placeholder until the file replacement rules land
#include "actions/install_file.h"

#include "sg_core/datetime.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/whole_file.h"

bool InstallFile(const FileRecord& record, const FileTarget& target) {
  CreateFolderTree(FolderPart(target.path));
  // The write decides the result: a nonzero answer returns false before the file's time is
  // touched, and CreateFolderTree's own result is not looked at.
  if (WriteWholeFile(target.path, record.bytes, record.size) != 0) return false;
  // A record without a time leaves the file with the write time it got just now.
  if (record.FileTime.hasTime()) {
    DateTime time;
    SetDate(time, record.FileTime.month, record.FileTime.day, record.FileTime.year);
    time.hour = record.FileTime.hour;
    time.minute = record.FileTime.minute;
    time.second = record.FileTime.second;
    SetFileLastWriteTime(target.path, time);
  }
  return true;
}
