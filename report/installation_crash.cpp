// What an installation does when it crashes: the report goes into the log,
// then the system's own crash handling takes over.
#include "platform/crash.h"
#include "report/crash_report.h"
#include "report/install_log.h"

int installationCrashHook(const CrashRecord& record) {
  std::string report;
  buildCrashReport(record, report);
  errorText += "\r\nINSTALLER CRASHED!\r\n";
  errorText += report;
  writeInstallLog(false, false, errorText);
  return plat::kExceptionContinueSearch;
}
