/*
 * Temporary names are claimed by creating the file, so a name handed out already exists on disk.
 * MakeTempFile lets the system choose the name and may then rename the file, while OpenTempFileIn
 * counts through the names itself and hands back the open file.
 */
#include "sg_core/temp_files.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"

namespace {

constexpr const char* kTempPrefix = "SGT";
constexpr int kRenameAttempts = 100;
constexpr std::uint32_t kTempNumbers = 0x10000;  // the four hexadecimal digits of GetTempFileNameA

std::string createTempName(const std::string& folder) {
  std::string name = plat::getTempFileName(folder, kTempPrefix, 0);
  // A folder that cannot take the file is replaced by the temporary folder, so the result may lie
  // elsewhere than asked.
  if (name.empty()) name = plat::getTempFileName(TemporaryFolder(), kTempPrefix, 0);
  return name;
}

}  // namespace

std::string MakeTempFile(const std::string& folder, const std::string& extension) {
  const std::string where = folder.empty() ? TemporaryFolder() : folder;
  std::string created;
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    created = createTempName(where);
    if (extension.empty() || created.empty()) return created;
    std::string renamed = created;
    ReplaceExtension(renamed, extension);
    if (RenameFile(created, 0, renamed)) return renamed;
  }
  // After 100 failed renames the last file is returned under the name it was created with, without
  // the requested extension.
  return created;
}

FileError OpenTempFileIn(DiskFile& file, const std::string& folder) {
  // Numbered from the clock on, as GetTempFileNameA numbers.
  std::uint32_t next = plat::getTickCount();
  std::string base = folder;
  if (base.empty() || base.back() != '\\') base += '\\';
  base += kTempPrefix;
  for (std::uint32_t tried = 0; tried < kTempNumbers; ++tried) {
    // The remainder wraps within four hexadecimal digits: a count of 0x1FFFF gives FFFF, the next
    // gives 0 and is skipped, then comes 1.
    const std::uint32_t number = next++ % kTempNumbers;
    if (number == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(number));
    const FileError opened = file.Open(base + hex + ".tmp", kModeCreateNew);
    // Only a taken name is worth another number; success or a different error ends the search at
    // once.
    if (opened != kFileAlreadyExists) return opened;
  }
  return kFileAlreadyExists;
}

std::string TemporaryFolder() {
  std::string folder = plat::getTempPath();
  if (folder.empty()) folder = "c:\\temp";
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + '\\';
}

std::string ShortPathName(const std::string& path) {
  if (path.empty()) return std::string();
  std::string shortName = plat::getShortPathName(path);
  return shortName.empty() ? path : shortName;
}
