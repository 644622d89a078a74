#include "sg_core/whole_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/disk_file.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/temp_files.h"

FileError ReadWholeFile(const std::string& name, std::string& out) {
  out.clear();
  if (name.empty()) return kFileInvalidName;
  DiskFile file;
  FileError code = file.Open(name, kModeReadShared);
  if (code != kFileOk) return code;
  std::int64_t size = file.Size();
  if (size >= (std::int64_t{1} << 31)) return kFileTooLarge;
  if (size < 0) return kFileReadFailed;
  if (size == 0) return kFileOk;
  // Ask the allocator first, so that a file too large for the memory left
  // is an ordinary failure here rather than the out-of-memory report.
  void* probe = std::malloc(static_cast<std::size_t>(size));
  if (!probe) return kFileTooLarge;
  std::free(probe);
  out.resize(static_cast<std::size_t>(size));
  if (!file.Read(&out[0], static_cast<std::int32_t>(size))) {
    out.clear();
    return kFileReadFailed;
  }
  return kFileOk;
}

namespace {

bool writeAll(DiskFile& file, const void* bytes, std::int32_t length) {
  return !bytes || length <= 0 || file.Write(bytes, length);
}

}  // namespace

FileError WriteWholeFile(const std::string& name, const void* bytes, std::int32_t length) {
  if (name.empty()) return kFileInvalidName;
  if (bytes && length == kUpToZero) length = static_cast<std::int32_t>(std::strlen(static_cast<const char*>(bytes)));
  // A file that is not there yet is written in place, and taken away again
  // when the write fails, so no half file stays.
  {
    DiskFile file;
    FileError code = file.Open(name, kModeCreateNew);
    if (code == kFileOk) {
      if (writeAll(file, bytes, length)) return kFileOk;
      file.Close();
      RemoveFileKeepingError(name);
      return kFileWriteFailed;
    }
    if (code != kFileAlreadyExists) return code;
  }
  // An earlier file (the previous installation's Uninstall.DAT, a batch of
  // the same name) is replaced only by a complete copy written beside it:
  // a full disk or an I/O error leaves it exactly as it was.
  std::string copyPath;
  if (!WriteCopyBeside(name, bytes, length, nullptr, copyPath)) {
    const bool denied = copyPath.empty() && plat::getLastError() == plat::kErrorAccessDenied;
    if (!copyPath.empty()) RemoveFileKeepingError(copyPath);
    return denied ? kFileAccessDenied : kFileWriteFailed;
  }
  if (!MoveOverFile(copyPath, name)) {
    const bool readOnly = plat::getLastError() == plat::kErrorAccessDenied;
    RemoveFileKeepingError(copyPath);
    return readOnly ? kFileAccessDenied : kFileWriteFailed;
  }
  return kFileOk;
}

bool WriteCopyBeside(const std::string& target, const void* bytes, std::int32_t length, const DateTime* lastWrite,
                     std::string& copyPath) {
  DiskFile file;
  if (copyPath.empty()) {
    if (OpenTempFileIn(file, FolderPart(target)) != kFileOk) return false;
    copyPath = file.path;
  } else if (file.Open(copyPath, kModeWriteNew) != kFileOk) {
    return false;
  }
  if (!writeAll(file, bytes, length) || !file.Flush()) return false;
  if (lastWrite) file.SetLastWriteTime(*lastWrite);
  return true;
}

FileError WriteWholeFile(const std::string& name, const std::string& text) {
  return WriteWholeFile(name, text.data(), static_cast<std::int32_t>(text.size()));
}

bool WriteTempFile(const void* bytes, std::int32_t length, std::string& nameOut) {
  DiskFile file;
  bool opened = file.Open(std::string(), kModeTempFile) == kFileOk;
  nameOut = file.path;
  if (!opened) return false;
  return !bytes || length <= 0 || file.Write(bytes, length);
}

bool SetFileLastWriteTime(const std::string& name, const DateTime& localTime) {
  DiskFile file;
  return file.Open(name, kModeUpdateShared) == kFileOk && file.SetLastWriteTime(localTime);
}
