// Error boxes, fatal errors and the corrupt-installer report.
#include "report/errors.h"

#include <cstdarg>
#include <cstdio>

#include "archive/settings.h"
#include "platform/crash.h"
#include "platform/ui.h"
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "run/options.h"
#include "sg_core/checked_index.h"

const char* const setupCaption = "Vorlune Setup";

namespace {

// Set while the first fatal message is on screen: a fatal error raised from
// inside it (a window procedure, an allocation) must not stack a second box.
bool insideFatal = false;

InternalFaultHook internalFaultHook = nullptr;
// Set while the hook runs: a fault inside it (writing the log) goes straight
// to the box.
bool insideFaultHook = false;

// Clears the flag only if the exit did not happen (a test's exit hook
// unwinds instead of ending the process); a real exit never comes back.
struct FatalGuard {
  ~FatalGuard() { insideFatal = false; }
};

const char kCorruptText[] =
    "This installation program is corrupt.  This is usually caused by a faulty download, but it can also be "
    "caused by a virus on your computer.  The installation cannot proceed.\r\n\r\nDelete the corrupted "
    "installer (to prevent caching), then re-download it.  If the problem persists, check your system for "
    "viruses.\r\n\r\nError code: %d";

bool isBlank(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') return false;
  return true;
}

// printf into a buffer of `capacity` bytes; longer texts are cut.
std::string formatCut(std::size_t capacity, const char* format, std::va_list args) {
  std::string text(capacity, '\0');
  int n = std::vsnprintf(&text[0], capacity, format, args);
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) >= capacity) n = static_cast<int>(capacity - 1);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

// printf without a length limit.
std::string formatAll(const char* format, std::va_list args) {
  std::va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return text;
}

}  // namespace

std::string fatalCaption() {
  char caption[512];
  std::snprintf(caption, sizeof caption, "FATAL ERROR - %s", setupCaption);
  return caption;
}

std::string corruptText(int code) {
  std::string pattern = reportString(13);
  if (pattern.empty()) pattern = kCorruptText;
  // Error numbers are positive: the unsigned form is the one the stub has.
  return fillPattern(pattern, 'd', std::to_string(static_cast<unsigned>(code)));
}

void errorBox(const std::string& text) {
  if (isBlank(text)) return;
  std::string caption = reportString(21);
  if (caption.empty()) caption = "Error";
  plat::messageBox(reportOwner(), text, caption, plat::kMbOk | plat::kMbIconError);
}

void errorBoxf(const char* format, ...) {
  if (automaticMode && !settings.ProductFlags.word2Has(kWord2ErrorsInAutomaticMode)) return;
  std::va_list args;
  va_start(args, format);
  std::string text = formatAll(format, args);
  va_end(args);
  errorBox(text);
}

void fatal(const std::string& text) {
  noteRunOutcome(RunOutcome::Failed);
  if (!insideFatal) {
    insideFatal = true;
    FatalGuard guard;
    plat::setArrowCursor();
    plat::messageBox(0, text, fatalCaption(),
                     plat::kMbOk | plat::kMbIconError | plat::kMbTopmost | plat::kMbTaskModal);
    endProcess();
  }
  endProcess();
}

void fatalf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatCut(4096, format, args);
  va_end(args);
  fatal(text);
}

void reportCorrupt(int code) { fatalf("%s", corruptText(code).c_str()); }

void setInternalFaultHook(InternalFaultHook hook) { internalFaultHook = hook; }

namespace {

// The fatal report of an internal fault, handed to the installation first.
[[noreturn]] void internalFault(const char* format, ...) VORLUNE_PRINTF(1, 2);
void internalFault(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = formatCut(4096, format, args);
  va_end(args);
  if (internalFaultHook && !insideFaultHook && !insideFatal) {
    insideFaultHook = true;
    struct HookGuard {
      ~HookGuard() { insideFaultHook = false; }
    } guard;
    internalFaultHook(text);
  }
  fatal(text);
}

// Element accesses of the core library report here from the start, before
// main() runs.
[[maybe_unused]] const bool indexFaultsReported = (setIndexFaultHandler(indexFault), true);

}  // namespace

void internalError(const char* module, int line) {
  internalFault("Internal Fatal Error\r\nModule: %s\r\nLine: %d", module ? module : "", line);
}

void indexFault(const char* typeName, int index, int count) {
  internalFault("Vector<%s>[%d]\r\nmax_index = %d", typeName ? typeName : "", index, count - 1);
}
