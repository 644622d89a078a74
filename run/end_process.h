// The single end of every run, successful or not.
#pragma once

#include <cstdint>

// What must be undone before the process ends. The windows belong to the
// user-interface code, which fills these in when it creates them; endProcess
// calls whatever is set, in this order.
struct EndProcessHooks {
  void (*rollBack)() = nullptr;               // undoes an installation that did not finish
  void (*destroyProgressWindow)() = nullptr;  // destroys the progress window if it exists
  void (*closeBackgroundWindow)() = nullptr;  // minimises, destroys and forgets the background window
  void (*dispatchMessages)() = nullptr;       // handles the messages waiting in the thread's queue
};
extern EndProcessHooks endProcessHooks;

// What a run came to. Every end that is not noted otherwise is a failure.
enum class RunOutcome { Failed, Succeeded, SucceededRestartNeeded, Cancelled };
void noteRunOutcome(RunOutcome outcome);
// Set once the product's flags are known (the settings in an installation,
// the uninstall record in an uninstallation): the exit code tells the
// outcome in the codes deployment tools read, instead of 1 on every path.
void useStandardExitCodes(bool standard);
// 1 for every outcome; with standard codes 0 success, 3010 success with a
// restart needed, 1602 cancelled by the user, 1603 failed.
std::uint32_t ExitCodeFor(RunOutcome outcome, bool standardCodes);

// Closes the windows, dispatches waiting messages, ends OLE and exits with
// the code of the noted outcome (1 unless standard codes were asked for).
[[noreturn]] void endProcess();
// endProcess for a run the user cancelled.
[[noreturn]] void endProcessCancelled();
