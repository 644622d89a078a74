// What the crash report and the fatal path need from the system: the
// unhandled-exception filter, the loaded modules, symbols and safe memory
// reads for the call stack, and a few facts about the machine.
#pragma once

#include "platform/types.h"

namespace plat {

// The system's exception data, reduced to plain values. The registers are,
// in order: flags, EAX, EBX, ECX, EDX, EDI, ESI, EIP, EBP, ESP, CS, DS, ES,
// FS, GS, SS (zeros on a processor without them).
struct ExceptionData {
  std::uint32_t code = 0;
  std::uint32_t address = 0;
  std::uint32_t parameterCount = 0;
  std::uint32_t parameters[2] = {0, 0};  // the first two ExceptionInformation words
  std::uint32_t registers[16] = {};
};

// Result of a filter: EXCEPTION_CONTINUE_SEARCH.
constexpr int kExceptionContinueSearch = 0;

// The filter gets null when the system gave no exception data.
using ExceptionFilter = int (*)(const ExceptionData* data);
// SetUnhandledExceptionFilter with a wrapper that converts the system's
// record and context into ExceptionData.
void setUnhandledExceptionFilter(ExceptionFilter filter);

std::uint32_t getCurrentThreadId();

// One loaded module as the tool-help or process-status functions give it.
struct ModuleEntry {
  std::string path;      // full path
  std::string baseName;  // file name
  std::uint32_t base = 0;
  std::uint32_t size = 0;
};
// Modules of the current process through CreateToolhelp32Snapshot /
// Module32First / Module32Next, looked up in "kernel32.dll" or else
// "tlhelp32.dll". False when those functions are missing.
bool toolhelpModules(std::vector<ModuleEntry>* out);
// The same through "psapi.dll" (EnumProcessModules, GetModuleInformation,
// GetModuleFileNameExA, GetModuleBaseNameA). False when missing.
bool psapiModules(std::vector<ModuleEntry>* out);

// "DBGHELP.DLL": loads it and calls SymInitialize for the current process
// (no search path, all modules loaded). True when SymFromAddr is available.
bool symbolsInitialize();
// SymFromAddr; false when unavailable or no symbol covers the address.
bool symbolFromAddress(std::uint32_t address, std::string* name);

// Copies `size` bytes of this process's memory at `address`; false (and
// nothing copied) when any of it cannot be read.
bool readProcessMemory(std::uint32_t address, void* out, std::size_t size);

// GetSystemMetrics(SM_SERVERR2) != 0.
bool isServerR2();
// GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE): the user's language name.
std::string userLanguageName();

// SetCursor(LoadCursor(NULL, IDC_ARROW)).
void setArrowCursor();

}  // namespace plat
