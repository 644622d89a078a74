// The robust write of an installed file: over an earlier file the new
// content is written beside the target under a temporary name and put in
// its place only once it is complete, so that a failed write (a full disk,
// an I/O error) never damages the file it was to replace; a new file is
// created in place and removed again when its write fails. Three attempts, attribute clearing, read-back
// verification, and parking the complete copy for a replacement at the next
// restart when the target stays locked.
#include "actions/write_installed_file.h"

#include <cstring>

#include "actions/pending_operations.h"
#include "archive/settings.h"
#include "platform/system.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "sg_core/disk_file.h"
#include "sg_core/file_tests.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"

namespace {

constexpr int kAttempts = 3;
constexpr std::int32_t kCompareBlock = 4096;
constexpr std::int32_t kCompareRun = 64 * kCompareBlock;
constexpr std::uint32_t kClearedOnRetry = plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem;
// Read-only, hidden, system, archive, temporary and offline.
constexpr std::uint32_t kSettableAttributes = 0x1127;
constexpr int kNegativeSizeError = 5;
constexpr int kWriteFailedString = 31;

enum class Attempt { Written, WriteFailed, Mismatch };

// The new content beside its target. It is removed again unless it took the
// target's place or was handed over for the restart.
struct ReplacementCopy {
  std::string path;       // empty until created
  bool complete = false;  // written in full (and read back when asked)
  // Whether an earlier file lies at the target. Only then is a copy made,
  // and synced: an earlier file is given up only for content that is on the
  // disk, since a write the cache reports as failed after the rename would
  // leave the target damaged.
  bool earlierFile = false;

  ReplacementCopy() = default;
  ReplacementCopy(const ReplacementCopy&) = delete;
  ReplacementCopy& operator=(const ReplacementCopy&) = delete;
  ~ReplacementCopy() { discard(); }
  void discard() {
    if (!path.empty()) RemoveFile(path);
    path.clear();
    complete = false;
  }
};

// The file is read front to back in runs of whole compare blocks: one
// system call per run instead of a seek, a size query and a read per block,
// which made the check cost more than the write itself.
bool sameContent(const std::string& path, const std::uint8_t* data, std::int32_t size) {
  DiskFile file;
  if (file.Open(path, kModeReadShared) != kFileOk || file.Size() != size) return false;
  std::string run(static_cast<std::size_t>(size < kCompareRun ? size : kCompareRun), '\0');
  for (std::int32_t done = 0; done < size;) {
    const std::int32_t n = size - done < kCompareRun ? size - done : kCompareRun;
    if (!file.Read(&run[0], n) || std::memcmp(run.data(), data + done, static_cast<std::size_t>(n)) != 0)
      return false;
    done += n;
  }
  return true;
}

bool isComplete(const DateTime* time) { return time && IsValidDate(*time) && IsValidTime(*time); }

// A target that does not exist has no earlier file to protect: it is made
// new in place (one open per file, as a fresh installation needs) and
// removed again when the write fails. A file that appeared meanwhile is
// never written over: *appeared tells the caller to make a copy instead.
// The handle that wrote the file also gives it its time, which spares
// opening it again.
Attempt createOnce(const std::string& target, const std::uint8_t* data, std::int32_t size, const DateTime* lastWrite,
                   bool verify, bool* appeared) {
  {
    DiskFile file;
    const FileError opened = file.Open(target, kModeCreateNew);
    *appeared = opened == kFileAlreadyExists;
    if (opened != kFileOk) return Attempt::WriteFailed;
    if (size > 0 && !file.Write(data, size)) {
      file.Close();
      RemoveFileKeepingError(target);
      return Attempt::WriteFailed;
    }
    if (isComplete(lastWrite)) file.SetLastWriteTimeOfWritten(*lastWrite);
  }
  if (verify && !sameContent(target, data, size)) {
    RemoveFileKeepingError(target);
    return Attempt::Mismatch;
  }
  return Attempt::Written;
}

// One attempt. Over an earlier file, the copy is made complete (unless an
// earlier attempt did), then it replaces the target; the copy stays when
// only the replacing failed, for the next attempt or the restart.
Attempt replaceOnce(ReplacementCopy& copy, const std::string& target, const std::uint8_t* data, std::int32_t size,
                    const DateTime* lastWrite, bool verify) {
  if (!copy.earlierFile) {
    const Attempt created = createOnce(target, data, size, lastWrite, verify, &copy.earlierFile);
    if (!copy.earlierFile) return created;
  }
  if (!copy.complete) {
    if (!WriteCopyBeside(target, data, size, isComplete(lastWrite) ? lastWrite : nullptr, copy.path))
      return Attempt::WriteFailed;
    if (verify && !sameContent(copy.path, data, size)) return Attempt::Mismatch;
    copy.complete = true;
  }
  if (!MoveOverFile(copy.path, target)) return Attempt::WriteFailed;
  copy.path.clear();
  copy.complete = false;
  return Attempt::Written;
}

void finishWrittenFile(const std::string& path, std::uint32_t attributes) {
  if (attributes != kNoAttributes) ChangeAttributes(path, attributes, kSettableAttributes);
}

std::string systemText(std::uint32_t error) { return plat::formatSystemMessage(error); }

// Registers `temporary` to replace the target at the next restart. Appends
// what happened to `report`; true when it was registered.
bool registerForRestart(const std::string& path, std::string temporary, std::string& report) {
  temporary = ShortPathName(temporary);
  if (ReplaceAtRestart(temporary, path)) {
    settings.ProductFlags.setWord1(kWord1RestartRequired, true);
    report += "\"" + path + "\" was successfully registered for replacement.\r\nTemporary file is \"" + temporary +
              "\"\r\nReboot will be required.\r\n\r\n";
    return true;
  }
  const std::string reason = systemText(plat::getLastError());
  report += "Failed to register '" + path + "' for replacement with temporary file '" + temporary + "'\r\n" +
            reason + "\r\n";
  RemoveFile(temporary);
  return false;
}

// Parks the data for a replacement at the next restart: the complete copy
// beside the target when there is one (it needs no second copy on a full
// disk, and a restart rename stays on its volume), otherwise a new file in
// the temporary folder. Appends what happened to `report`.
bool parkForRestart(const std::string& path, ReplacementCopy& copy, const std::uint8_t* data, std::int32_t size,
                    std::string& report) {
  if (copy.complete) {
    const std::string temporary = copy.path;
    copy.path.clear();
    copy.complete = false;
    return registerForRestart(path, temporary, report);
  }
  copy.discard();
  std::string temporary;
  if (!WriteTempFile(data, size, temporary)) {
    const std::string reason = systemText(plat::getLastError());
    if (!temporary.empty()) RemoveFile(temporary);
    report += "Failed to register '" + path + "' for replacement because no temporary file could be created.\r\n" +
              reason + "\r\n";
    return false;
  }
  return registerForRestart(path, temporary, report);
}

}  // namespace

WriteOutcome WriteInstalledFile(const std::string& path, const void* bytes, std::int32_t size,
                                const DateTime* lastWrite, std::string& problems, std::uint32_t attributes,
                                bool existed) {
  if (size < 0) reportCorrupt(kNegativeSizeError);
  const std::uint8_t* data = static_cast<const std::uint8_t*>(bytes);
  const ProductFlags& flags = settings.ProductFlags;
  WriteOutcome outcome;
  // Whether an earlier file lies at the target shows when creating it new
  // fails, which costs a new file no call of its own.
  ReplacementCopy copy;
  std::uint32_t clearedFrom = kNoAttributes;  // the target's attributes before they were cleared
  std::uint32_t error = 0;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const Attempt result = replaceOnce(copy, path, data, size, lastWrite, flags.word1Has(kWord1VerifyWrittenFiles));
    if (result == Attempt::Written) {
      // Either way the file got its time from the handle that wrote it.
      finishWrittenFile(path, attributes);
      outcome.written = true;
      return outcome;
    }
    if (result == Attempt::Mismatch) {
      if (attempt == kAttempts) {
        // A copy that reads back wrong is not parked: the same disk would
        // receive it at the restart.
        problems += reportString(kWriteFailedString) + " " + path + "\r\n" + systemText(0) + "\r\n";
        return outcome;
      }
      continue;
    }
    error = plat::getLastError();
    if (attempt == 1 && flags.word1Has(kWord1ClearAttributesOnRetry)) {
      clearedFrom = ReadFileAttributes(path);
      ClearAttributes(path, kClearedOnRetry);
    }
  }

  std::string report = "\r\n" + reportString(kWriteFailedString) + " " + path + "\r\n";
  const std::string reason = systemText(error);
  if (!reason.empty()) report += reason + "\r\n";
  if (existed || flags.word1Has(kWord1RestartReplaceNewFiles)) {
    plat::setLastError(error);
    outcome.parked = parkForRestart(path, copy, data, size, report);
  }
  // A file that stays as it was keeps its attributes too.
  if (!outcome.parked && clearedFrom != kNoAttributes) ChangeAttributes(path, clearedFrom, kClearedOnRetry);
  (outcome.parked ? logText : problems) += report;
  return outcome;
}
