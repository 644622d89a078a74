#include "sg_core/disk_file.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/change_hooks.h"
#include "sg_core/system_error.h"
#include "sg_core/temp_files.h"

namespace {

// Another program holding the file usually lets go within half a second
// (a virus scanner, an indexer), so a sharing violation is retried.
constexpr int kSharingRetries = 5;
// Five pauses of 100 ms make up the half second; with the first try that is six attempts at most.
constexpr std::uint32_t kSharingRetryMilliseconds = 100;
// Write passes data on in pieces of at most 1 MiB, so 2.5 MiB takes three calls.
constexpr std::int32_t kWritePiece = 0x100000;

// The path matters only for a denied open that wanted to write, where the attributes tell a
// read-only file from other refusals.
FileError mapOpenError(std::uint32_t error, bool wantsWrite, const std::string& path) {
  switch (error) {
    case plat::kErrorFileNotFound: return kFileNotFound;
    case plat::kErrorPathNotFound: return kFileFolderMissing;
    case plat::kErrorTooManyOpenFiles: return kFileTooManyOpen;
    case plat::kErrorAccessDenied: {
      if (!wantsWrite) return kFileAccessDenied;
      std::uint32_t attributes = plat::getFileAttributes(path);
      // The attribute query may replace the last error, so the open's own error is put back for
      // whoever reads it after Open.
      plat::setLastError(error);
      // On Windows the invalid value has every bit set, so without the first test a failed query
      // would pass for read-only.
      bool readOnly = attributes != plat::kInvalidAttributes && (attributes & plat::kAttrReadOnly);
      return readOnly ? kFileReadOnly : kFileAccessDenied;
    }
    case plat::kErrorSharingViolation: return kFileLocked;
    case plat::kErrorFileExists: return kFileAlreadyExists;
    case plat::kErrorInvalidParameter: return kFileInvalidParameter;
    case plat::kErrorInvalidName: return kFileInvalidName;
    default: return kFileUnknownError;
  }
}

// The mask leaves only 0 to 3, so the default case is kModeOpenOrCreate.
std::uint32_t creationDisposition(std::uint32_t mode) {
  switch (mode & kModeCreationMask) {
    case kModeOpenExisting: return plat::kOpenExisting;
    case kModeCreateNew: return plat::kCreateNew;
    case kModeCreateOrTruncate: return plat::kCreateAlways;
    default: return plat::kOpenAlways;
  }
}

// kRefused stops Open before it touches the file; kChange obliges it to call NoteChangeFailed if
// the open then fails.
enum class Announced { kNothing, kCreation, kChange, kRefused };

// Tells the change hooks what an open for writing is about to do: make a
// new file, or replace or change one that is there.
Announced announceWrite(const std::string& path, std::uint32_t creation) {
  if (path.empty() || !fileChangeHooks.willChange) return Announced::kNothing;
  const bool absent = fileChangeHooks.knownAbsent && fileChangeHooks.knownAbsent(path);
  const std::uint32_t attributes = absent ? plat::kInvalidAttributes : plat::getFileAttributes(path);
  const bool exists = attributes != plat::kInvalidAttributes && !(attributes & plat::kAttrDirectory);
  if (!exists) {
    if (creation == plat::kOpenExisting) return Announced::kNothing;
    NoteFileCreation(path);
    return Announced::kCreation;
  }
  if (creation == plat::kCreateNew) return Announced::kNothing;  // the open fails
  if (!NoteFileChange(path, creation != plat::kCreateAlways)) return Announced::kRefused;
  return Announced::kChange;
}

}  // namespace

void (*beforeHeldFileWait)() = nullptr;

// The order matters: the hooks must hear of a change before createFile runs, because that call may
// already truncate the file.
FileError DiskFile::Open(const std::string& name, std::uint32_t mode, std::uint32_t attributes) {
  Close();
  const bool tempKind = (mode & kModeNameKindMask) == kModeTempFile;
  // A temporary file needs no name from the caller: any name given is replaced by the one from
  // MakeTempFile.
  if (name.empty() && !tempKind) {
    failureText = FileErrorText(kFileInvalidName);
    return kFileInvalidName;
  }
  readAllowed = !(mode & kModeNoRead);
  writeAllowed = !(mode & kModeNoWrite);
  std::uint32_t access = 0;
  if (readAllowed) access |= plat::kGenericRead;
  if (writeAllowed) access |= plat::kGenericWrite;
  // Whoever only reads may as well let others write, and whoever only
  // writes may let others read: that is what the sharing the caller asked
  // for amounts to on the side it does not use.
  std::uint32_t share = mode & (kModeShareRead | kModeShareWrite);
  if (!readAllowed && (share & kModeShareWrite)) share |= kModeShareRead;
  // For example, kModeReadShared (0x111) asks for read sharing and has no write access, so it ends
  // up sharing both.
  if (!writeAllowed && (share & kModeShareRead)) share |= kModeShareWrite;
  std::uint32_t sharing = 0;
  if (share & kModeShareRead) sharing |= plat::kShareRead;
  if (share & kModeShareWrite) sharing |= plat::kShareWrite;
  std::uint32_t creation = creationDisposition(mode);
  path = name;
  if (tempKind) {
    path = MakeTempFile(std::string(), std::string());
    // Overrides the creation bits of the mode, so the open works whether or not a file of that
    // name is already there.
    creation = plat::kCreateAlways;
  }

  if (tempKind && !path.empty()) NoteFileCreation(path);
  // An open that only tests whether it works changes nothing.
  const bool changes = writeAllowed && !tempKind && !(mode & kModeCloseAfterOpen);
  const Announced announced = changes ? announceWrite(path, creation) : Announced::kNothing;
  if (announced == Announced::kRefused) {
    // A refusal by the hook looks to the caller like a file held by another program, although
    // createFile was never called.
    plat::setLastError(plat::kErrorSharingViolation);
    failureText = FileErrorText(kFileLocked);
    return kFileLocked;
  }

  plat::Handle h = plat::kInvalidHandle;
  // If no temporary name was obtained, h stays invalid and the last error standing at that point
  // is reported below.
  if (!path.empty()) {
    for (int attempt = 0;; ++attempt) {
      h = plat::createFile(path, access, sharing, creation, attributes);
      if (h != plat::kInvalidHandle && h != 0) break;
      // Other errors end the loop at once, as waiting would not cure them; attempt 5 is the last
      // and is not followed by a pause.
      if (plat::getLastError() != plat::kErrorSharingViolation || attempt == kSharingRetries) break;
      if (attempt == 0 && beforeHeldFileWait) beforeHeldFileWait();
      plat::sleep(kSharingRetryMilliseconds);
    }
  }
  if (h == plat::kInvalidHandle || h == 0) {
    // Kept before the hook runs, since its work may overwrite the last error that is mapped and
    // left for the caller.
    const std::uint32_t error = plat::getLastError();
    if (announced == Announced::kChange) NoteChangeFailed(path);
    plat::setLastError(error);
    FileError code = mapOpenError(error, writeAllowed, path);
    failureText = FileErrorText(code);
    return code;
  }
  handle = h;
  wroteData = false;
  if (mode & kModeAppend) seek(0, plat::kFileEnd);
  // The result is still kFileOk, but IsOpen is false afterwards.
  if (mode & kModeCloseAfterOpen) Close();
  return kFileOk;
}

// Zeroing the handle makes a repeated Close, such as the destructor's, do nothing.
void DiskFile::Close() {
  if (handle != 0) plat::closeHandle(handle);
  handle = 0;
}

bool DiskFile::fail(const std::string& text) {
  failureText = text;
  return false;
}

bool DiskFile::Read(void* buffer, std::int32_t count) {
  // Zero bytes succeed before the buffer, access and handle checks, so even on a closed file.
  if (count == 0) return true;
  if (count < 0) {
    char text[40];
    std::snprintf(text, sizeof text, "Illegal block size %d", static_cast<int>(count));
    return fail(text);
  }
  if (!buffer) return fail("read(NULL)");
  if (!readAllowed) return fail("Read access denied");
  if (handle == 0) return fail("File not open");
  std::uint32_t done = 0;
  if (!plat::readFile(handle, buffer, static_cast<std::uint32_t>(count), &done))
    return fail(SystemErrorText(plat::getLastError()));
  // A short read is a failure, yet the bytes that did arrive are in the buffer and the position
  // has moved past them.
  if (done < static_cast<std::uint32_t>(count)) return fail("Read past end of file");
  return true;
}

bool DiskFile::Write(const void* buffer, std::int32_t count) {
  if (count == 0) return true;
  if (count < 0) return fail("Illegal block size");
  if (!writeAllowed) return fail("Write access denied");
  if (handle == 0) return fail("File not open");
  const char* bytes = static_cast<const char*>(buffer);
  for (std::int32_t offset = 0; offset < count;) {
    std::int32_t piece = count - offset < kWritePiece ? count - offset : kWritePiece;
    std::uint32_t done = 0;
    if (!plat::writeFile(handle, bytes + offset, static_cast<std::uint32_t>(piece), &done))
      return fail(SystemErrorText(plat::getLastError()));
    // Set before the check for a short write, because even part of a piece is data that a later
    // flush has to cover.
    wroteData = true;
    if (done < static_cast<std::uint32_t>(piece)) return fail("Not all data could be written");
    offset += piece;
  }
  return true;
}

bool DiskFile::seek(std::int64_t distance, std::uint32_t origin) {
  if (handle == 0) return fail("File not open");
  if (!plat::setFilePointer(handle, distance, origin, nullptr)) return fail(SystemErrorText(plat::getLastError()));
  return true;
}

// Moving by 0 from the current position changes nothing and reports where the handle stands.
std::int64_t DiskFile::currentPosition() {
  std::int64_t position = -1;
  if (handle == 0 || !plat::setFilePointer(handle, 0, plat::kFileCurrent, &position)) return -1;
  return position;
}

bool DiskFile::SeekTo(std::int64_t offset) { return seek(offset, plat::kFileBegin); }
bool DiskFile::SeekBy(std::int64_t delta) { return seek(delta, plat::kFileCurrent); }
bool DiskFile::SeekFromEnd(std::int64_t offset) { return seek(offset, plat::kFileEnd); }

std::int32_t DiskFile::Position() { return static_cast<std::int32_t>(currentPosition()); }

std::int64_t DiskFile::Size() {
  std::uint64_t size = 0;
  if (handle == 0 || !plat::getFileSize(handle, &size)) return -1;
  return static_cast<std::int64_t>(size);
}

std::int32_t DiskFile::Length32() {
  std::int64_t here = currentPosition();
  if (here < 0) return -1;
  std::int64_t end = -1;
  if (!plat::setFilePointer(handle, 0, plat::kFileEnd, &end)) return -1;
  plat::setFilePointer(handle, here, plat::kFileBegin, nullptr);
  return static_cast<std::int32_t>(end);
}

// A failed query is pushed as -1, so saves and restores stay paired; RestorePosition drops that
// entry and returns false without seeking.
void DiskFile::SavePosition() { savedPositions.push_back(currentPosition()); }

bool DiskFile::RestorePosition() {
  if (savedPositions.empty()) return false;
  std::int64_t position = savedPositions.back();
  savedPositions.pop_back();
  return position >= 0 && SeekTo(position);
}

bool DiskFile::ReadAt(std::int64_t offset, void* buffer, std::int32_t count) {
  SavePosition();
  // The position is restored after a failed seek or read too, and the outcome of the restore does
  // not alter the result.
  bool ok = SeekTo(offset) && Read(buffer, count);
  RestorePosition();
  return ok;
}

bool DiskFile::ReadBlock(std::int64_t offset, std::int32_t count, std::string& out) {
  out.clear();
  // Checked before the resize, so a bad count allocates nothing. In a 100-byte file, offset 90
  // with count 10 passes and count 11 fails; an unknown length of -1 fails every request.
  if (offset < 0 || count < 0 || offset + count > Length32()) return false;
  out.resize(static_cast<std::size_t>(count));
  if (!ReadAt(offset, &out[0], count)) {
    out.clear();
    return false;
  }
  return true;
}

// The file ends at the current position afterwards, so seek there first.
bool DiskFile::SetEnd() {
  if (handle == 0) return fail("File not open");
  if (!plat::setEndOfFile(handle)) return fail(SystemErrorText(plat::getLastError()));
  return true;
}

bool DiskFile::Flush() {
  if (handle == 0) return fail("File not open");
  if (!plat::flushFileBuffers(handle)) return fail(SystemErrorText(plat::getLastError()));
  wroteData = false;  // nothing of this handle's own is left to flush
  return true;
}

bool DiskFile::SetLastWriteTime(const DateTime& localTime) {
  if (handle == 0) return fail("File not open");
  if (wroteData) Flush();
  return SetLastWriteTimeOfWritten(localTime);
}

bool DiskFile::SetLastWriteTimeOfWritten(const DateTime& localTime) {
  if (handle == 0) return fail("File not open");
  plat::FileTime local, utc;
  // The system stores file times in UTC, hence the conversion from local time.
  local.ticks = FileTicksFromDateTime(localTime);
  if (!plat::localFileTimeToFileTime(local, &utc)) return fail(SystemErrorText(plat::getLastError()));
  // The null arguments leave the creation and last access times as they are.
  if (!plat::setFileTime(handle, nullptr, nullptr, &utc)) return fail(SystemErrorText(plat::getLastError()));
  return true;
}
