// Starting programs and documents, and opening a folder to every user.
#include "actions/processes.h"

#include "actions/format_text.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/paths.h"
#include "sg_core/system_error.h"
#include "ui/progress.h"

namespace {

constexpr std::uint32_t kNormalPriorityClass = 0x20;
constexpr int kSwHide = 0;
// The shell's answer is an error code when it is 32 or less, and 5 is access denied.
constexpr std::intptr_t kShellAccessDenied = 5;
constexpr int kWorldSid = 1;  // WinWorldSid: the group Everyone

}  // namespace

// Returns the program's exit code after a successful wait, otherwise one of the two kRun results.
// kRunKeepInterfaceAlive matters only together with kRunWait.
std::uint32_t RunProcess(const std::string& commandLine, std::uint32_t options, const std::string& folder) {
  if (commandLine.empty()) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return kRunNotStarted;
  }
  // Clears an error left by earlier calls, so that what the caller reads afterwards belongs to
  // this start.
  plat::setLastError(0);
  plat::ProcessInfo info;
  if (!plat::createProcess("", commandLine, folder, (options & kRunHidden) ? kSwHide : -1, kNormalPriorityClass,
                           &info))
    return kRunNotStarted;
  // Stays the result when no wait was asked for, and also when the exit code cannot be read after
  // one.
  std::uint32_t result = kRunStartedNoWait;
  if (options & kRunWait) {
    if (options & kRunKeepInterfaceAlive) {
      // Keeps the installer's windows painted while the program runs.
      while (plat::waitForSingleObject(info.process, 1) == plat::kWaitTimeout) {
        PumpMessages();
        // Each turn waits 1 ms for the program and then sleeps 75 ms, so its end is noticed some
        // 76 ms late at worst, plus the time spent on messages.
        plat::sleep(75);
      }
    } else {
      plat::waitForSingleObject(info.process, plat::kInfinite);
    }
    std::uint32_t code = 0;
    if (plat::getExitCodeProcess(info.process, &code)) result = code;
  }
  // Closing the handles does not stop the program; it only gives up this process's hold on it, so
  // it is right without a wait too.
  plat::closeHandle(info.process);
  plat::closeHandle(info.thread);
  return result;
}

bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               const std::string& verb, int show) {
  if (file.empty()) {
    plat::setLastError(plat::kErrorInvalidParameter);
    return false;
  }
  std::intptr_t answer = plat::shellExecute(0, verb, file, parameters, folder, show);
  // A document the user may not open is offered the elevation prompt once.
  if (answer == kShellAccessDenied && (verb.empty() || EqualsIgnoringCase(verb, "open")))
    answer = plat::shellExecute(0, "runas", file, parameters, folder, show);
  // An answer of 42 is success. A 5 for "open" or an empty verb is replaced by the second call's
  // answer, while a 5 for "print" stays and gives false.
  return answer > 32;
}

void GrantFolderRights(const std::string& folder) {
  // Opening a folder to everyone is the author's choice, never a default.
  if (!settings.ProductFlags.word2Has(kWord2GrantFullAccess)) return;
  logText += FormatText("Granting rights to directory \"%s\"...", folder.c_str());
  std::uint32_t result = 0;
  // Entering the folder tests that it can be reached; the old current folder is restored before
  // the rights are changed. If entering fails, the log shows the path-not-found code whatever the
  // system's own error was.
  std::string current = plat::getCurrentDirectory();
  if (!plat::setCurrentDirectory(folder)) {
    result = plat::kErrorPathNotFound;
  } else {
    plat::setCurrentDirectory(current);
    // The error is read directly after the failed call, before another call can overwrite it. The
    // outcome goes to the log only.
    result = plat::grantFolderAccess(folder, kWorldSid) ? 0 : plat::getLastError();
  }
  if (result == 0)
    logText += "OK\r\n";
  else
    logText += FormatText("FAIL code %d: %s\r\n", static_cast<int>(result), SystemErrorText(result).c_str());
}
