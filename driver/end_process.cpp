// The single exit path of the process.
#include "driver/end_process.h"

#include "platform/shell.h"
#include "platform/system.h"

EndProcessHooks endProcessHooks;

namespace {

// A failure inside a hook ends in endProcess again; that second call must
// not run the hooks once more.
bool ending = false;

// Resets the flag when the exit unwinds instead of ending the process (the
// test platform's exit does that); a real exit never comes back.
struct EndingGuard {
  ~EndingGuard() { ending = false; }
};

}  // namespace

void endProcess() {
  if (!ending) {
    ending = true;
    EndingGuard guard;
    if (endProcessHooks.rollBack) endProcessHooks.rollBack();
    if (endProcessHooks.destroyProgressWindow) endProcessHooks.destroyProgressWindow();
    if (endProcessHooks.closeBackgroundWindow) endProcessHooks.closeBackgroundWindow();
    if (endProcessHooks.dispatchMessages) endProcessHooks.dispatchMessages();
    plat::oleUninitialize();
    plat::exitProcess(1);
  }
  plat::exitProcess(1);
}
