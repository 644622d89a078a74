#include "sg_core/whole_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/files.h"
#include "sg_core/disk_file.h"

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

FileError WriteWholeFile(const std::string& name, const void* bytes, std::int32_t length) {
  if (name.empty()) return kFileInvalidName;
  if (bytes && length == kUpToZero) length = static_cast<std::int32_t>(std::strlen(static_cast<const char*>(bytes)));
  DiskFile file;
  FileError code = file.Open(name, kModeWriteNew);
  if (code != kFileOk) return code;
  if (bytes && length > 0 && !file.Write(bytes, length)) return kFileWriteFailed;
  return kFileOk;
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
