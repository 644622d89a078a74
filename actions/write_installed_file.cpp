// The robust write of an installed file: three attempts, attribute
// clearing, read-back verification, and parking the data for a
// replacement at the next restart when the target stays locked.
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

Attempt writeOnce(const std::string& path, const std::uint8_t* data, std::int32_t size, bool verify) {
  {
    DiskFile file;
    if (file.Open(path, kModeWriteNew) != kFileOk) return Attempt::WriteFailed;
    if (size > 0 && !file.Write(data, size)) return Attempt::WriteFailed;
  }
  if (verify && !sameContent(path, data, size)) return Attempt::Mismatch;
  return Attempt::Written;
}

void finishWrittenFile(const std::string& path, const DateTime* lastWrite, std::uint32_t attributes) {
  if (lastWrite && IsValidDate(*lastWrite) && IsValidTime(*lastWrite)) SetFileLastWriteTime(path, *lastWrite);
  if (attributes != kNoAttributes) ChangeAttributes(path, attributes, kSettableAttributes);
}

std::string systemText(std::uint32_t error) { return plat::formatSystemMessage(error); }

// Parks the data in a temporary file that replaces the target at the next
// restart. Appends what happened to `report`; true when it was registered.
bool parkForRestart(const std::string& path, const std::uint8_t* data, std::int32_t size, std::string& report) {
  std::string temporary;
  if (!WriteTempFile(data, size, temporary)) {
    const std::string reason = systemText(plat::getLastError());
    if (!temporary.empty()) RemoveFile(temporary);
    report += "Failed to register '" + path + "' for replacement because no temporary file could be created.\r\n" +
              reason + "\r\n";
    return false;
  }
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

}  // namespace

WriteOutcome WriteInstalledFile(const std::string& path, const void* bytes, std::int32_t size,
                                const DateTime* lastWrite, std::string& problems, std::uint32_t attributes,
                                bool existed) {
  if (size < 0) reportCorrupt(kNegativeSizeError);
  const std::uint8_t* data = static_cast<const std::uint8_t*>(bytes);
  const ProductFlags& flags = settings.ProductFlags;
  WriteOutcome outcome;
  std::uint32_t error = 0;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    const Attempt result = writeOnce(path, data, size, flags.word1Has(kWord1VerifyWrittenFiles));
    if (result == Attempt::Written) {
      finishWrittenFile(path, lastWrite, attributes);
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
    if (attempt == 1 && flags.word1Has(kWord1ClearAttributesOnRetry)) ClearAttributes(path, kClearedOnRetry);
  }

  std::string report = "\r\n" + reportString(kWriteFailedString) + " " + path + "\r\n";
  const std::string reason = systemText(error);
  if (!reason.empty()) report += reason + "\r\n";
  if (existed || flags.word1Has(kWord1RestartReplaceNewFiles)) {
    plat::setLastError(error);
    outcome.parked = parkForRestart(path, data, size, report);
  }
  (outcome.parked ? logText : problems) += report;
  return outcome;
}
