// Worker threads of the fake machine: the work runs at once, on the
// calling thread, so that a test sees one fixed order of everything.
// failOn("createThread", "", error) makes the start fail, as when Windows
// has no room for another thread.
#include "platform/fake/state.h"
#include "platform/thread.h"

namespace plat {

using namespace fake::detail;

Handle startThread(void (*work)(void* context), void* context) {
  if (injected("createThread", "")) return 0;
  work(context);
  static Handle next = 0x7000;
  return ++next;
}

void joinThread(Handle) {}

}  // namespace plat
