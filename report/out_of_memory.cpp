// What happens when the allocator cannot satisfy a request: give registered
// releasers a chance, then report the size and a snapshot of the stack.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/system.h"
#include "report/errors.h"

namespace {

constexpr unsigned kMaxReleaseRounds = 50000;
constexpr int kStackWords = 80;
constexpr std::size_t kReserveSize = 64 * 1024;

std::vector<MemoryReleaser>& releasers() {
  static std::vector<MemoryReleaser> list;
  return list;
}

unsigned handlerRuns = 0;
bool reporting = false;
// A real exit never returns; only a test's exit hook unwinds through here.
struct ReportingGuard {
  ~ReportingGuard() { reporting = false; }
};
// Held back from the start so that the report itself (its text, the message
// box) still finds memory when everything else is exhausted.
void* reserve = nullptr;

// The size of the request that failed, noted by the allocator below before
// it calls the handler (the standard handler gets no argument).
std::size_t failedRequest = 0;

bool releaseSomething() {
  bool freed = false;
  for (MemoryReleaser releaser : releasers()) {
#if __cpp_exceptions
    try {
      if (releaser && releaser()) freed = true;
    } catch (...) {
      // A releaser that fails is simply not counted.
    }
#else
    if (releaser && releaser()) freed = true;
#endif
  }
  return freed;
}

// Copies the words of this function's own frame upwards, beginning with two
// recognisable markers, so that the report shows what the callers left there.
__attribute__((noinline)) void captureStack(std::uint32_t* out, int count) {
  volatile std::uint32_t markers[2] = {0x11223344u, 0x55667788u};
  const volatile std::uint32_t* word =
      reinterpret_cast<const volatile std::uint32_t*>(reinterpret_cast<std::uintptr_t>(&markers[0]));
  for (int i = 0; i < count; ++i) out[i] = word[i];
}

// The installer itself is built without exceptions: a request that can be
// neither satisfied nor reported ends the process.
[[noreturn]] void noMemory() {
#if __cpp_exceptions
  throw std::bad_alloc();
#else
  std::abort();
#endif
}

void newHandler() {
  if (!allocationFailed(failedRequest)) noMemory();
}

}  // namespace

void registerMemoryReleaser(MemoryReleaser releaser) { releasers().push_back(releaser); }

void unregisterMemoryReleaser(MemoryReleaser releaser) {
  std::vector<MemoryReleaser>& list = releasers();
  list.erase(std::remove(list.begin(), list.end(), releaser), list.end());
}

std::string outOfMemoryText(std::size_t size, const std::uint32_t* stackWords, int count) {
  char text[1024];
  int used = std::snprintf(text, sizeof text,
                           "Out Of Memory.  Make sure the hard drive is not full.\r\nRequested size = %u (0x%08X)\r\n\r\n"
                           "Stack contents:",
                           static_cast<unsigned>(size), static_cast<unsigned>(size));
  for (int i = 0; i < count && used > 0 && static_cast<std::size_t>(used) < sizeof text; ++i)
    used += std::snprintf(text + used, sizeof text - used, "%c%08X", i % 8 == 0 ? '\r' : ' ',
                          static_cast<unsigned>(stackWords[i]));
  return text;
}

bool allocationFailed(std::size_t size) {
  if (reporting) plat::exitProcess(1);  // the report itself ran out of memory
  if (handlerRuns < kMaxReleaseRounds) {
    ++handlerRuns;
    if (releaseSomething()) return true;
  }
  reporting = true;
  ReportingGuard guard;
  std::free(reserve);
  reserve = nullptr;
  std::uint32_t words[kStackWords];
  captureStack(words, kStackWords);
  fatal(outOfMemoryText(size, words, kStackWords));
}

void installAllocationFailureHandler() {
  if (!reserve) reserve = std::malloc(kReserveSize);
  std::set_new_handler(newHandler);
}

namespace {
// In place before main() runs, so that even start-up allocations are covered.
[[maybe_unused]] const bool handlerInstalled = (installAllocationFailureHandler(), true);
}  // namespace

// The allocator of the whole program: the standard contract (retry through
// the installed handler) plus a note of the size that failed.
void* operator new(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* memory = std::malloc(size)) return memory;
    failedRequest = size;
    std::new_handler handler = std::get_new_handler();
    if (!handler) noMemory();
    handler();
  }
}

// The non-throwing form (std::stable_sort's temporary buffer asks for one):
// the same retries through the handler. The library's own copy catches the
// handler's exception, which would link the exception machinery into the
// installer, where the handler reports and ends the process instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
#if __cpp_exceptions
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
#else
  return ::operator new(size);
#endif
}
