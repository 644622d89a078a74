// Start-up: prepare the process, read the command line, choose the mode.
#include "driver/startup.h"

#include "archive/flags.h"
#include "archive/settings.h"
#include "driver/command_line.h"
#include "driver/sequence.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "report/crash_report.h"
#include "run/end_process.h"
#include "run/set_options.h"
#include "ui/pages.h"
#include "uninstall/uninstaller.h"

void runStub() {
  // setupCaption is a constant that already holds the installer's name.
  plat::oleInitialize();
  setInstanceHandle(reinterpret_cast<plat::ModuleHandle>(plat::getModuleBase()));
  noteMainThread();
  parseCommandLine(CommandLineTail(plat::getCommandLine()));

  // Both modes show their boxes and pages in the product's language.
  ConnectUserInterface();

  if (uninstallRequested) {
    // No crash or fault hooks here: a crash while uninstalling gets the
    // system's own handling, an internal fault only its box (the uninstaller
    // writes no log).
    if (uninstallName.empty()) showUsage("Product name required");
    if (uninstallProduct(uninstallName)) {
      // The author's restart after the removal belongs to it, whether it
      // was started, declined or left to the caller.
      noteRunOutcome(settings.ProductFlags.word2Has(kWord2RestartAfterUninstall) ? RunOutcome::SucceededRestartNeeded
                                                                                 : RunOutcome::Succeeded);
      scheduleSelfDeletion();
    }
    endProcess();
  }

  reportInstallationFaults();
  setOwnPath(determineOwnPath());
  runInstallation();
}
