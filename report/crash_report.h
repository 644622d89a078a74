// The crash report: what an unhandled fault leaves in the installation log.
//
// The text is built from plain values (crashReportText, callStackText) so it
// can be checked without a real crash; buildCrashReport gathers those values
// from the running system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crash.h"
#include "platform/system.h"

// The fault as the unhandled-exception filter saw it.
struct CrashRecord {
  std::uint32_t code = 0;
  std::uint32_t address = 0;        // code address of the fault
  std::uint32_t memoryAddress = 0;  // access violation: the address accessed, when known
  std::uint8_t write = 0;           // access violation: 1 write, 0 read
  // flags, EAX, EBX, ECX, EDX, EDI, ESI, EIP, EBP, ESP, CS, DS, ES, FS, GS, SS
  std::uint32_t registers[16] = {};
};
enum CrashRegister { kRegFlags, kRegEax, kRegEbx, kRegEcx, kRegEdx, kRegEdi, kRegEsi, kRegEip, kRegEbp, kRegEsp,
                     kRegCs, kRegDs, kRegEs, kRegFs, kRegGs, kRegSs };

// One loaded module of the process.
struct ProcessModule {
  std::string path;
  std::string baseName;
  std::uint32_t base = 0;
  std::uint32_t size = 0;
};

constexpr std::uint32_t kAccessViolation = 0xC0000005u;

// The "Description:" text of an exception code; "" for a code not known.
const char* exceptionDescription(std::uint32_t code);

// Everything of the report that does not come from the record.
struct CrashFacts {
  std::vector<ProcessModule> modules;  // sorted by base address
  std::uint32_t threadId = 0;
  std::uint32_t mainThreadId = 0;
  std::string osVersion;
  std::string ieVersion;
  std::string language;
  std::string callStack;  // the lines after "Call Stack:"
};
// Appends the report text (description to call stack) to `text`.
void crashReportText(const CrashRecord& record, const CrashFacts& facts, std::string& text);

// Walks the frame-pointer chain from `ebp`/`eip`: one line per frame, at
// most 128, ending at a zero code address, a frame pointer that is not a
// multiple of 4, or frame memory that cannot be read. `symbol` may be null.
using SymbolLookup = bool (*)(std::uint32_t address, std::string* name);
using MemoryReader = bool (*)(std::uint32_t address, void* out, std::size_t size);
std::string callStackText(std::uint32_t ebp, std::uint32_t eip, const std::vector<ProcessModule>& modules,
                          SymbolLookup symbol, MemoryReader read);

// "Windows XP Service Pack 2" and the like, from version data.
std::string osVersionName(const plat::OsVersion& version, bool serverR2);
// The running system's name, asked once and kept.
std::string osVersionText();
// Modules of the current process (tool-help, else process-status functions).
std::vector<ProcessModule> listModules();

// Appends the report for `record`, with facts from the running system.
void buildCrashReport(const CrashRecord& record, std::string& text);

// The record the filter hands to the crash callback.
CrashRecord crashRecordFrom(const plat::ExceptionData& data);

// A crash callback returns what the filter answers to the system
// (plat::kExceptionContinueSearch to let the system handle the fault).
using CrashCallback = int (*)(const CrashRecord& record);
// Stores the callback and makes crashFilter the unhandled-exception filter.
void installCrashHook(CrashCallback callback);
// The filter itself: no report for breakpoints, single steps, noncontinuable
// and language exceptions; the callback runs at most once at a time.
int crashFilter(const plat::ExceptionData* data);
// Remembers the calling thread as the main thread (start-up does this).
void noteMainThread();

// The installation's crash callback: the report goes into errorText and the
// installation log is written; the system's own handling follows.
int installationCrashHook(const CrashRecord& record);
// The installation's internal-fault hook (setInternalFaultHook): the fault's
// text goes into errorText and the installation log is written; the fatal
// box follows.
void installationFaultHook(const std::string& text);
// Start of an installation: crashes and internal faults from here on leave
// their report in Install.LOG.
void reportInstallationFaults();
