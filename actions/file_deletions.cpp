// The files the settings list for deletion before extraction, each with
// its condition on date or size.
#include "actions/file_deletions.h"

#include <cstdlib>

#include "actions/folder_variables.h"
#include "actions/pending_operations.h"
#include "archive/settings.h"
#include "platform/system.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"
#include "sg_core/file_finder.h"
#include "sg_core/file_specs.h"
#include "sg_core/file_tests.h"
#include "sg_core/remove_rename.h"

namespace {

constexpr int kBadDeletionDate = 65;
constexpr std::int32_t kMayDeleteAtRestart = 0x2;
constexpr std::uint32_t kClearedBeforeDelete = plat::kAttrReadOnly | plat::kAttrHidden | plat::kAttrSystem;

enum : std::uint8_t {
  kAlways = 0,
  kDateEquals = 1,
  kDateOnOrAfter = 2,
  kDateOnOrBefore = 3,
  kSizeEquals = 4,
  kSizeAtLeast = 5,
  kSizeAtMost = 6,
};

// The sign tells where the file stands against the wanted date: negative for older, 0 for equal,
// positive for newer. DeletionConditionHolds tests that sign.
int compareWithDate(const DateTime& fileTime, const std::string& value) {
  DateTime wanted;
  ParseDateTime(value, wanted);
  if (!IsValidDate(wanted)) reportCorrupt(kBadDeletionDate);
  // The time of day counts only when the value holds a valid one. With a date alone, a file
  // written at 15:30 on that day compares as equal.
  if (IsValidTime(wanted)) return CompareDateTimes(fileTime, wanted, true);
  return CompareDates(fileTime, wanted);
}

int compareWithSize(std::uint64_t size, const std::string& value) {
  // Reading stops at the first character that is not a digit, and text without a number gives 0,
  // which makes kSizeAtLeast true for every ordinary file size.
  const long long wanted = std::strtoll(value.c_str(), nullptr, 10);
  const auto actual = static_cast<long long>(size);
  // For a wanted size of 1024, a file of 1000 bytes gives -1, so kSizeAtMost holds and
  // kSizeAtLeast does not.
  return actual < wanted ? -1 : actual > wanted ? 1 : 0;
}

std::string systemText() { return plat::formatSystemMessage(plat::getLastError()); }

void deleteFile(const std::string& path, std::int32_t flags) {
  ClearAttributes(path, kClearedBeforeDelete);
  if (RemoveFile(path, kRemoveKeepReadOnly)) {  // DeleteFileA alone: the attributes are cleared above
    logText += "Deleted file: " + path + "\r\n";
    return;
  }
  // The reason is fetched right after the failed delete, since DeleteAtRestart below may set an
  // error of its own.
  const std::string reason = systemText();
  if (!(flags & kMayDeleteAtRestart)) {
    logText += "Failed to delete file '" + path + "': " + reason + "\r\n";
    return;
  }
  logText += "File '" + path + "' will be deleted after rebooting: " + reason + "\r\n";
  // A restart is asked for only once the deletion is registered; otherwise systemText now gives
  // the reason the registration failed.
  if (DeleteAtRestart(path))
    settings.ProductFlags.setWord1(kWord1RestartRequired, true);
  else
    errorText += "Failed to register '" + path + "' for deletion: " + systemText() + "\r\n";
}

}  // namespace

bool DeletionConditionHolds(const FileDeletion& deletion, const DateTime& fileTime, std::uint64_t size) {
  switch (deletion.Condition) {
    case kDateEquals: return compareWithDate(fileTime, deletion.Value) == 0;
    case kDateOnOrAfter: return compareWithDate(fileTime, deletion.Value) >= 0;
    case kDateOnOrBefore: return compareWithDate(fileTime, deletion.Value) <= 0;
    case kSizeEquals: return compareWithSize(size, deletion.Value) == 0;
    case kSizeAtLeast: return compareWithSize(size, deletion.Value) >= 0;
    case kSizeAtMost: return compareWithSize(size, deletion.Value) <= 0;
    // kAlways has no case of its own and lands here, as does any condition number not listed
    // above: the file is deleted whatever its date or size.
    default: return true;
  }
}

void DeleteListedFiles() {
  for (const FileDeletion& deletion : settings.FileDeletions) {
    std::string pattern = deletion.Pattern;
    ExpandFolderVariables(pattern);
    std::vector<std::string> files;
    // The whole list is built before the first deletion, so removing files cannot disturb the
    // search that finds them.
    ResolveFileSpecs(pattern, files, installDir);
    for (const std::string& path : files) {
      FileFinder finder;
      FoundFile found;
      // Each path is looked up again for its current date and size. One that has vanished since,
      // perhaps through an earlier entry, is skipped, and so is a folder.
      if (!finder.FindFirst(path, found) || found.IsFolder()) continue;
      // The search is closed before the delete, so that its handle is not still open while the
      // file is removed.
      finder.Close();
      if (DeletionConditionHolds(deletion, found.lastWriteTime, found.size)) deleteFile(path, deletion.Flags);
    }
  }
}
