// What an installation does when it crashes or hits an internal fault: the
// report goes into the log. After a crash the system's own crash handling
// takes over; after an internal fault the fatal box ends the process.
#include "platform/crash.h"
#include "report/crash_report.h"
#include "report/errors.h"
#include "report/install_log.h"

namespace {

void logProblem(const std::string& report) {
  errorText += "\r\nINSTALLER CRASHED!\r\n";
  errorText += report;
  writeInstallLog(false, false, errorText);
}

}  // namespace

int installationCrashHook(const CrashRecord& record) {
  std::string report;
  buildCrashReport(record, report);
  logProblem(report);
  return plat::kExceptionContinueSearch;
}

void installationFaultHook(const std::string& text) { logProblem(text + "\r\n"); }

void reportInstallationFaults() {
  installCrashHook(installationCrashHook);
  setInternalFaultHook(installationFaultHook);
}
