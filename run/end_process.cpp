// The single exit path of the process.
#include "run/end_process.h"

#include "platform/shell.h"
#include "platform/system.h"

EndProcessHooks endProcessHooks;

namespace {

// A failure inside a hook ends in endProcess again; that second call must
// not run the hooks once more.
bool ending = false;

RunOutcome outcome = RunOutcome::Failed;
bool standardExitCodes = false;

// Resets the flag when the exit unwinds instead of ending the process (the
// test platform's exit does that); a real exit never comes back.
struct EndingGuard {
  ~EndingGuard() { ending = false; }
};

}  // namespace

void noteRunOutcome(RunOutcome o) { outcome = o; }

void useStandardExitCodes(bool standard) { standardExitCodes = standard; }

std::uint32_t ExitCodeFor(RunOutcome o, bool standardCodes) {
  if (!standardCodes) return 1;  // what every earlier version returned
  switch (o) {
    case RunOutcome::Succeeded: return 0;
    case RunOutcome::SucceededRestartNeeded: return 3010;
    case RunOutcome::Cancelled: return 1602;
    case RunOutcome::Failed: break;
  }
  return 1603;
}

void endProcess() {
  const std::uint32_t code = ExitCodeFor(outcome, standardExitCodes);
  if (!ending) {
    ending = true;
    EndingGuard guard;
    if (endProcessHooks.rollBack) endProcessHooks.rollBack();
    if (endProcessHooks.destroyProgressWindow) endProcessHooks.destroyProgressWindow();
    if (endProcessHooks.closeBackgroundWindow) endProcessHooks.closeBackgroundWindow();
    if (endProcessHooks.dispatchMessages) endProcessHooks.dispatchMessages();
    plat::oleUninitialize();
    plat::exitProcess(code);
  }
  // A failure while ending (inside a hook) is a failure of the run.
  plat::exitProcess(ExitCodeFor(RunOutcome::Failed, standardExitCodes));
}

void endProcessCancelled() {
  noteRunOutcome(RunOutcome::Cancelled);
  endProcess();
}
