// A worker thread: the installer's one thread of user-interface work may
// hand a self-contained computation (one that makes no system call and
// allocates nothing) to a second thread and collect it later.
#pragma once

#include "platform/types.h"

namespace plat {

// Starts work(context) on a new thread (CreateThread); 0 when none could
// be started, and the caller then does the work itself.
Handle startThread(void (*work)(void* context), void* context);
// Waits until the thread has ended and releases its handle.
void joinThread(Handle thread);

}  // namespace plat
