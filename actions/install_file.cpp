// The replacement decision for one extracted file, and what follows a
// written one.
#include "actions/install_file.h"

#include "actions/pending_operations.h"
#include "actions/shared_files.h"
#include "actions/versions.h"
#include "actions/write_installed_file.h"
#include "archive/settings.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/file_finder.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "ui/progress.h"
#include "uninstall/entries.h"

// Holds the paths in lower case (ASCII letters only), so a lookup has to lower its path the same
// way.
StringSet writtenFiles;
// Hooks that other steps fill in; fonts.cpp sets registerFont. InstallFile tests each one before
// calling it, so an unset hook just skips its step.
InstallFileServices installFileServices;

namespace {

// These are values of the bits under kFileInstallRuleMask, compared in place without shifting. Any
// other value of those bits installs without a condition.
enum : std::int32_t {
  kRuleNever = 4,
  kRuleOnlyIfExists = 8,
  kRuleOnlyIfMissing = 12,
  kRuleUnlessNewer = 16,
};
constexpr int kHiddenFileNameString = 54;
constexpr int kFolderFailedString = 25;

bool rememberFolders = false;
// Only the latest folder is remembered, which spares the creation call for consecutive files of
// one folder. Empty means none is known.
std::string preparedFolder;  // exists, when rememberFolders

bool isInstallFolderKind(std::int32_t kind) { return kind == 0 || kind == 5 || kind == 9; }

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Month 0 means no date and a negative hour means no clock time, so midnight, hour 0, still counts
// as a time.
bool hasDate(const DateTime& t) { return t.month > 0; }
bool hasClock(const DateTime& t) { return t.hour >= 0; }
bool isComplete(const DateTime& t) { return hasDate(t) && hasClock(t); }

// The existing target's last-write time, as the directory search gives it.
bool targetTime(const std::string& path, DateTime* out) {
  FileFinder finder;
  FoundFile found;
  // A missing target, a folder and an incomplete time all give false, and the callers then let the
  // file be installed instead of comparing dates.
  if (!finder.FindFirst(path, found) || found.IsFolder()) return false;
  *out = found.lastWriteTime;
  return isComplete(*out);
}

std::string fileLine(const FileRecord& record, const std::string& target) {
  return FileNamePart(record.FileName) + " >>> " + target;
}

void recordFile(const std::string& path) { addUninstallEntry(path, kUninstallFile); }

// The kind's check on an existing target; false skips the file.
bool passesKindCheck(const FileRecord& record, const std::string& target, const DateTime& newTime, bool* existed) {
  const std::int32_t kind = record.DestinationKind;
  const bool shared = (record.FileFlags & kFileShared) != 0;
  DateTime oldTime;
  if (kind == 1 || kind == 4) {
    if (!FileExists(target)) return true;
    *existed = true;
    // An equal time counts as up to date and skips the file. A record without a complete time
    // replaces the target unconditionally.
    if (isComplete(newTime) && targetTime(target, &oldTime) && CompareFileTimes(oldTime, newTime) >= 0) {
      logText += target + " is up to date.\r\n";
      return false;
    }
    logText += target + " is out of date and will be replaced.\r\n";
    return true;
  }
  // The remaining kinds replace whatever is there, without looking at the disk or setting the
  // existed flag.
  if (kind < 6 || kind > 9) return true;
  if (!FileExists(target)) return true;
  *existed = true;
  // A file of kind 9 that is skipped because the target is as new still goes on the uninstall
  // list, unless it is shared.
  const bool keepRecorded = kind == 9 && !shared;
  const std::string installed = InstalledFileVersion(target);
  // Versions decide only when both sides have one, and only against installing. A record with
  // version 2.0 over an installed 1.0 still has to pass the date check below.
  if (!IsBlankName(record.FileText) && !IsBlankName(installed) && CompareVersions(record.FileText, installed) <= 0) {
    logText += target + " was not installed because its version is not newer.\r\n";
    if (keepRecorded) recordFile(target);
    return false;
  }
  // No completeness test is needed for the record's time: CompareFileTimes puts a dated target
  // before an undated record, so such a record replaces it.
  if (targetTime(target, &oldTime) && CompareFileTimes(oldTime, newTime) >= 0) {
    logText += target + " was not installed because its date is not newer.\r\n";
    if (keepRecorded) recordFile(target);
    return false;
  }
  logText += target + " is out of date and will be replaced.\r\n";
  return true;
}

// The install rule of the record; false skips the file.
bool passesInstallRule(const FileRecord& record, const std::string& target, const DateTime& newTime) {
  switch (record.FileFlags & kFileInstallRuleMask) {
    case kRuleNever:
      return false;
    case kRuleOnlyIfExists:
      return FileExists(target);
    case kRuleOnlyIfMissing:
      if (!FileExists(target)) return true;
      // The existing file is kept but still listed for the uninstaller when it is unshared and of
      // an install folder kind.
      if (!(record.FileFlags & kFileShared) && isInstallFolderKind(record.DestinationKind)) recordFile(target);
      return false;
    case kRuleUnlessNewer: {
      DateTime oldTime;
      // Only a strictly newer target blocks the file here; an equal time passes this rule, though
      // the kind check may still skip it.
      if (isComplete(newTime) && targetTime(target, &oldTime) && CompareFileTimes(oldTime, newTime) > 0) {
        logText += target + " was not installed because the existing file is newer.\r\n";
        return false;
      }
      return true;
    }
    default:
      return true;
  }
}

bool prepareFolder(const FileRecord& record, const FileTarget& target) {
  if (!target.placedByOwnFolder) return true;
  const std::string folder = FolderPart(target.path);
  // The installation folder itself is neither created nor listed here.
  if (EqualsIgnoringCase(folder, installDir)) return true;
  const bool known = rememberFolders && !preparedFolder.empty() && EqualsIgnoringCase(folder, preparedFolder);
  if (!known && !CreateFolderTree(folder)) {
    errorText += reportString(kFolderFailedString) + " " + folder + "\r\n" +
                 plat::formatSystemMessage(plat::getLastError()) + "\r\nNot installed: " + target.path + "\r\n\r\n";
    preparedFolder.clear();
    return false;
  }
  if (rememberFolders) preparedFolder = folder;
  const std::int32_t kind = record.DestinationKind;
  // Kind 1 gets its folder listed although InstallFile does not list the files of that kind.
  if (!(record.FileFlags & kFileShared) && (isInstallFolderKind(kind) || kind == 1))
    addUninstallEntry(folder, kUninstallFolder);
  return true;
}

}  // namespace

// The remembered folder is dropped on every switch, on or off, so a folder from an earlier stretch
// is not assumed to exist still.
void RememberPreparedFolders(bool on) {
  rememberFolders = on;
  preparedFolder.clear();
}

// Date and clock are carried over independently, so the result can have one without the other;
// InstallFile stamps the file only when both are there.
DateTime RecordTime(const FileTimeFields& time) {
  DateTime out;
  if (time.month != 0) SetDate(out, time.month, time.day, time.year);
  if (time.hour >= 0) {
    out.hour = time.hour;
    out.minute = time.minute;
    out.second = time.second;
  }
  return out;
}

// Returns -1, 0 or 1. A side that has a part the other lacks sorts first: the same day with
// 10:00:00 against no clock gives -1. Two times without a date are compared by clock alone, and
// two with neither are equal.
int CompareFileTimes(const DateTime& a, const DateTime& b) {
  auto order = [](std::int32_t x, std::int32_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (hasDate(a) != hasDate(b)) return hasDate(a) ? -1 : 1;
  if (hasDate(a)) {
    if (int c = order(a.year, b.year)) return c;
    if (int c = order(a.month, b.month)) return c;
    if (int c = order(a.day, b.day)) return c;
  }
  if (hasClock(a) != hasClock(b)) return hasClock(a) ? -1 : 1;
  if (!hasClock(a)) return 0;
  if (int c = order(a.hour, b.hour)) return c;
  if (int c = order(a.minute, b.minute)) return c;
  return order(a.second, b.second);
}

// True only when the file was written. False covers a skip by rule, version or date as well as a
// folder or write failure, so a caller cannot tell them apart by the result. The rule comes first
// because it can settle the matter before the version and date are looked at.
bool InstallFile(const FileRecord& record, const FileTarget& target) {
  const ProductFlags& flags = settings.ProductFlags;
  const std::string& path = target.path;
  const std::int32_t kind = record.DestinationKind;
  const bool shared = (record.FileFlags & kFileShared) != 0;
  SetProgressFileStatus(flags.word2Has(kWord2HideFileNames) ? reportString(kHiddenFileNameString)
                                                            : fileLine(record, path));

  const DateTime newTime = RecordTime(record.FileTime);
  if (!passesInstallRule(record, path, newTime)) return false;
  bool existed = false;
  if (!passesKindCheck(record, path, newTime, &existed)) return false;
  // The shortcut hook runs once the checks have passed but before the folder is prepared and the
  // file written, so it cannot count on the file being there.
  if (installFileServices.addShortcut &&
      ((kind == 0 && (record.FileFlags & kFileShortcutMask)) || kind == 5))
    installFileServices.addShortcut(record, path);

  if (!prepareFolder(record, target)) return false;
  // Whole-folder removal takes the installation folder's files without a
  // list, except when the folder held someone else's files before: then
  // only the listed ones go.
  const bool listed = !flags.word1Has(kWord1RemoveWholeFolder) || folderHeldFiles;
  // The entry is made before the write, so it is present even when the write then fails.
  if (isInstallFolderKind(kind) && listed && !shared) recordFile(path);

  // Without both a date and a clock time, the writer gets no time at all instead of a partly
  // filled one.
  const bool timed = isComplete(newTime);
  const WriteOutcome outcome =
      WriteInstalledFile(path, record.bytes, record.size, timed ? &newTime : nullptr, errorText,
                         static_cast<std::uint32_t>(record.FileAttributes), existed);
  if (!outcome.written) return false;

  // FileText is the font's name for kind 4, while kinds 6 to 9 compare it as a version. The
  // existed flag comes from the kind check, made before the write; afterwards the file would be
  // found in any case.
  if (kind == 4 && installFileServices.registerFont) installFileServices.registerFont(path, record.FileText, shared, existed);
  if (flags.word1Has(kWord1DetailedLog)) logText += fileLine(record, path) + "\r\n";
  BindExecutable(path);
  writtenFiles.insert(lowerAscii(path));
  return true;
}
