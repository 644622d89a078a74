// Crashes on purpose, the way an installation would: with the installation's
// crash hook installed, it reads address 0. The hook must leave the crash
// report in Install.LOG of the folder given as the first argument (default
// C:\crashtest), after which the system ends the process.
#include <cstdio>
#include <string>

#include "archive/settings.h"
#include "report/crash_report.h"
#include "report/install_log.h"
#include "run/options.h"

namespace {

__attribute__((noinline)) int readNull(volatile int* p) { return *p; }

}  // namespace

int main(int argc, char** argv) {
  noteMainThread();
  installDir = argc > 1 ? argv[1] : "C:\\crashtest";
  productName = "Crash Test";
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  logText = "crash_test started\r\n";
  installCrashHook(installationCrashHook);
  std::printf("crashing now\n");
  std::fflush(stdout);
  volatile int* nothing = nullptr;
  return readNull(nothing);
}
