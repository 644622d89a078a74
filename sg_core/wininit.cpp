/*
 * The whole ini text is read, extended in memory and written back from the start through one open
 * file, whose end is then set where the writing stopped.
 */
#include "sg_core/wininit.h"

#include "platform/files.h"
#include "sg_core/disk_file.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"

bool AddWininitRename(const std::string& key, const std::string& value) {
  if (IsBlankName(key) || IsBlankName(value)) return false;
  DiskFile file;
  if (file.Open(JoinPath(WindowsFolder(), "wininit.ini"), kModeOpenOrCreate) != kFileOk) return false;
  std::string text;
  std::int32_t length = file.Length32();
  if (length < 0 || !file.ReadBlock(0, length, text)) return false;
  AddRenameLine(text, key, value);
  return file.SeekTo(0) && file.Write(text.data(), static_cast<std::int32_t>(text.size())) && file.SetEnd();
}
