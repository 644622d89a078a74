// The single end of every run, successful or not.
#pragma once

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

// Closes the windows, dispatches waiting messages, ends OLE and exits with
// code 1 (on every path, a successful installation included).
[[noreturn]] void endProcess();
