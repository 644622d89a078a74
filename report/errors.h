// Failure reporting: error boxes, fatal errors and the corrupt-installer report.
//
// Three levels exist. A problem the run survives is a line in `errorText`
// (report/install_log.h). A refusal to go on is an error box, after which the
// caller ends the run. A condition nothing can recover from is `fatal`, which
// shows its text and ends the process itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__GNUC__)
#define VORLUNE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VORLUNE_PRINTF(fmt, args)
#endif

// Shows `text` in an error box (caption language string 21, or "Error" when
// that string is empty) owned by the window that owns the question boxes.
// A blank text (empty or only white space) shows nothing. Returns when the
// user closed the box.
void errorBox(const std::string& text);
// printf-style errorBox. In automatic mode it shows nothing unless the
// settings ask for error boxes in automatic mode too.
void errorBoxf(const char* format, ...) VORLUNE_PRINTF(1, 2);

// Shows `text` in a top-most box captioned "FATAL ERROR - <setupCaption>" and
// ends the process with exit code 1. A fatal error raised while the first one
// is still being shown ends the process at once, without a second box.
[[noreturn]] void fatal(const std::string& text);
// printf-style fatal; the text is cut to 4095 characters.
[[noreturn]] void fatalf(const char* format, ...) VORLUNE_PRINTF(1, 2);
// The damaged-installer report with its error number, which users quote.
[[noreturn]] void reportCorrupt(int code);
// Consistency check of the core library failed: names the source unit and line.
[[noreturn]] void internalError(const char* module, int line);
// Element access outside an array: the element type's name, the index and the
// element count. The core library's checked accesses (sg_core/checked_index.h)
// end here.
[[noreturn]] void indexFault(const char* typeName, int index, int count);

// What an installation does with an internal fault before the fatal box: it
// gets the report's text (the installation leaves it in Install.LOG). Set
// when an installation begins; the uninstaller runs without it. A fault
// raised while the hook runs, or while a fatal box is shown, skips it.
using InternalFaultHook = void (*)(const std::string& text);
void setInternalFaultHook(InternalFaultHook hook);

// The installer's own name in messages; the fatal caption and the crash report
// use it.
extern const char* const setupCaption;

// --- Exhausted memory.

// A memory releaser frees what it can; true when it freed something.
using MemoryReleaser = bool (*)();
void registerMemoryReleaser(MemoryReleaser releaser);
void unregisterMemoryReleaser(MemoryReleaser releaser);
// What the allocator does when a request of `size` bytes fails: returns true
// (retry) when a releaser freed memory, else reports the failure through
// `fatal` and does not return.
bool allocationFailed(std::size_t size);
// Installs allocationFailed as the allocator's failure handler.
void installAllocationFailureHandler();

// Texts of the routines above, built without showing anything.
std::string fatalCaption();
std::string corruptText(int code);
// The out-of-memory text: size, then `count` stack words (10 lines of 8 when
// count is 80), each line begun by a lone carriage return.
std::string outOfMemoryText(std::size_t size, const std::uint32_t* stackWords, int count);
