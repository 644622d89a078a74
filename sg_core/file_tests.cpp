/*
 * Tests files and changes their attributes by name. The existence and lock tests open the file
 * briefly through DiskFile and judge by the error code, while the attribute setters all pass
 * through ChangeAttributes.
 */
#include "sg_core/file_tests.h"

#include "platform/files.h"
#include "sg_core/change_hooks.h"
#include "sg_core/disk_file.h"
#include "sg_core/paths.h"

bool FileExists(const std::string& name) {
  DiskFile file;
  FileError code = file.Open(name, kModeExistsTest);
  // A locked or access-denied file is there all the same, so both codes count as existing.
  return code == kFileOk || code == kFileLocked || code == kFileAccessDenied;
}

bool FileIsLocked(const std::string& name) {
  DiskFile file;
  // Asks for reading and writing, so a file held without sharing those is locked; a missing file
  // gives false.
  return file.Open(name, kModeLockTest) == kFileLocked;
}

std::uint32_t ReadFileAttributes(const std::string& name) {
  if (IsBlankName(name)) return kNoAttributes;
  return plat::getFileAttributes(name);
}

bool HasReadOnly(const std::string& name) {
  std::uint32_t attributes = ReadFileAttributes(name);
  return attributes != kNoAttributes && (attributes & plat::kAttrReadOnly);
}

bool SetReadOnly(const std::string& name, bool on) {
  return ChangeAttributes(name, on ? std::uint32_t{plat::kAttrReadOnly} : 0u, plat::kAttrReadOnly);
}

bool ClearAttributes(const std::string& name, std::uint32_t bits) { return ChangeAttributes(name, 0, bits); }

bool ChangeAttributes(const std::string& name, std::uint32_t value, std::uint32_t mask) {
  std::uint32_t old = ReadFileAttributes(name);
  if (old == kNoAttributes) return false;
  // Only bits in the mask change: old 0x21 with mask 0x01 and value 0 becomes 0x20.
  std::uint32_t wanted = (value & mask) | (old & ~mask);
  if (wanted == old) return true;
  // The hook gets the old attributes before they are overwritten, and hears nothing when no bit
  // would change.
  NoteAttributeChange(name, old);
  return plat::setFileAttributes(name, wanted);
}
