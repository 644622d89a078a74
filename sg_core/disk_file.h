// One open file, opened with a compact set of mode bits.
//
// Failures are reported by results: Open returns a FileError, the other
// operations return false and leave the reason in failureText.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "sg_core/datetime.h"
#include "sg_core/file_error.h"

// Bits of the mode passed to DiskFile::Open.
enum : std::uint32_t {
  kModeOpenOrCreate = 0x0,      // OPEN_ALWAYS
  kModeOpenExisting = 0x1,      // OPEN_EXISTING
  kModeCreateNew = 0x2,         // CREATE_NEW
  kModeCreateOrTruncate = 0x3,  // CREATE_ALWAYS
  kModeCreationMask = 0x3,
  kModeNoRead = 0x8,
  kModeNoWrite = 0x10,
  kModeShareRead = 0x100,
  kModeShareWrite = 0x200,
  kModeAppend = 0x400,          // position at the end after opening
  kModeCloseAfterOpen = 0x800,  // only test whether the open works
  kModeNameKindMask = 0xE0000000u,
  kModeTempFile = 0x20000000u,  // a new unique file in the temporary folder

  // The combinations callers use.
  kModeWriteNew = kModeCreateOrTruncate,                                        // 3
  kModeReadShared = kModeOpenExisting | kModeNoWrite | kModeShareRead,          // 0x111
  kModeUpdateShared = kModeOpenExisting | kModeShareRead | kModeShareWrite,     // 0x301
  kModeExistsTest = kModeOpenExisting | kModeNoRead | kModeNoWrite | kModeShareRead | kModeShareWrite |
                    kModeCloseAfterOpen,                                        // 0xB19
  kModeLockTest = kModeOpenExisting | kModeShareRead | kModeShareWrite | kModeCloseAfterOpen,  // 0xB01
};

constexpr std::uint32_t kNormalAttributes = 0x80;  // FILE_ATTRIBUTE_NORMAL

// Called once when an open starts waiting for a file that another program
// holds, before the first pause: the user interface shows what it waits for
// (a status line it had held back, say). Unset: nothing is called.
extern void (*beforeHeldFileWait)();

class DiskFile {
 public:
  DiskFile() = default;
  ~DiskFile() { Close(); }
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Closes whatever was open first. 0 on success.
  FileError Open(const std::string& name, std::uint32_t mode, std::uint32_t attributes = kNormalAttributes);
  void Close();
  bool IsOpen() const { return handle != 0; }

  // Exactly count bytes, or false.
  bool Read(void* buffer, std::int32_t count);
  bool Write(const void* buffer, std::int32_t count);

  bool SeekTo(std::int64_t offset);
  bool SeekBy(std::int64_t delta);
  bool SeekFromEnd(std::int64_t offset);
  std::int32_t Position();  // -1 without a handle

  std::int64_t Size();      // -1 when unknown
  std::int32_t Length32();  // by seeking to the end; the position is kept

  void SavePosition();
  bool RestorePosition();  // false when nothing was saved
  bool ReadAt(std::int64_t offset, void* buffer, std::int32_t count);
  // count bytes at offset into out; fails (out cleared) outside the file.
  bool ReadBlock(std::int64_t offset, std::int32_t count, std::string& out);

  bool SetEnd();
  bool Flush();
  // A local date and time; flushes first when this handle has written
  // since its last flush, so
  // that its buffered data reaching the disk later does not move the time
  // again. A handle that wrote nothing has nothing of its own to flush, and
  // a flush is a full disk sync, the slowest step of an installation.
  bool SetLastWriteTime(const DateTime& localTime);
  // The same for a handle that has just written the whole file, without
  // the flush: writes are done when they return, and a time set on the
  // handle is the file's from then on (neither its close nor the cache
  // writing the pages out later moves it again), so the file gets the
  // right time without a full disk sync for each file of an installation.
  bool SetLastWriteTimeOfWritten(const DateTime& localTime);

  plat::Handle handle = 0;
  std::string path;  // the name actually opened
  bool readAllowed = true;
  bool writeAllowed = true;
  std::vector<std::int64_t> savedPositions;
  std::string failureText;

 private:
  bool wroteData = false;  // since the last Open

  bool fail(const std::string& text);
  bool seek(std::int64_t distance, std::uint32_t origin);
  std::int64_t currentPosition();
};
