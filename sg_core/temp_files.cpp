#include "sg_core/temp_files.h"

#include "platform/files.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"

namespace {

constexpr const char* kTempPrefix = "SGT";
constexpr int kRenameAttempts = 100;

std::string createTempName(const std::string& folder) {
  std::string name = plat::getTempFileName(folder, kTempPrefix, 0);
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
  return created;
}

std::string MakeTempFileIn(const std::string& folder) { return plat::getTempFileName(folder, kTempPrefix, 0); }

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
