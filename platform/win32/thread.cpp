// Worker threads (kernel32).
#include "platform/thread.h"
#include "platform/win32/win.h"

namespace plat {

namespace {

// What the thread runs, and its Windows handle. The main thread allocates
// it before the start and frees it after the join, so that nothing on the
// worker touches the heap: a process that ends while the worker runs
// leaves no heap lock held by a thread that is gone.
struct Worker {
  void (*work)(void*);
  void* context;
  HANDLE thread;
};

DWORD WINAPI threadMain(LPVOID parameter) {
  const Worker* worker = static_cast<const Worker*>(parameter);
  worker->work(worker->context);
  return 0;
}

}  // namespace

Handle startThread(void (*work)(void* context), void* context) {
  Worker* worker = new Worker{work, context, nullptr};
  worker->thread = CreateThread(nullptr, 0, threadMain, worker, 0, nullptr);
  if (worker->thread == nullptr) {
    delete worker;
    return 0;
  }
  return reinterpret_cast<Handle>(worker);
}

void joinThread(Handle thread) {
  if (thread == 0) return;
  Worker* worker = reinterpret_cast<Worker*>(thread);
  WaitForSingleObject(worker->thread, INFINITE);
  CloseHandle(worker->thread);
  delete worker;
}

}  // namespace plat
