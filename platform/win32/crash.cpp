// The unhandled-exception filter and the system facts of the crash report.
// The tool-help, process-status and debugging-help functions are looked up by
// name: older systems lack some of them and the report must work without.
#include <windows.h>

#include <cstring>

#include "platform/crash.h"

namespace plat {

namespace {

// Set by setUnhandledExceptionFilter and read by systemFilter; while null, exceptions pass on to
// the next handler.
ExceptionFilter installedFilter = nullptr;

std::uint32_t toAddress(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Translates the Windows record into ExceptionData and hands the installed filter's answer back to
// Windows. `data` lives on this stack frame, so the filter must not keep the pointer.
LONG WINAPI systemFilter(EXCEPTION_POINTERS* pointers) {
  if (!installedFilter) return EXCEPTION_CONTINUE_SEARCH;
  // The filter still runs when there is no record, so it has to accept null.
  if (!pointers || !pointers->ExceptionRecord) return installedFilter(nullptr);
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  ExceptionData data;
  data.code = record->ExceptionCode;
  data.address = toAddress(record->ExceptionAddress);
  data.parameterCount = record->NumberParameters;
  // parameterCount keeps the full number while at most two values are copied: with
  // NumberParameters 3, parameters[0] and [1] are filled. For an access violation these are the
  // kind of access and the address.
  for (DWORD i = 0; i < 2 && i < record->NumberParameters; ++i)
    data.parameters[i] = static_cast<std::uint32_t>(record->ExceptionInformation[i]);
#if defined(__i386__)
  if (const CONTEXT* c = pointers->ContextRecord) {
    // The position is the meaning: index 0 is EFlags, 7 is Eip, 9 is Esp and 15 is SegSs. Readers
    // of `registers` depend on this order.
    const DWORD values[16] = {c->EFlags, c->Eax, c->Ebx, c->Ecx, c->Edx,   c->Edi,   c->Esi,   c->Eip,
                              c->Ebp,    c->Esp, c->SegCs, c->SegDs, c->SegEs, c->SegFs, c->SegGs, c->SegSs};
    for (int i = 0; i < 16; ++i) data.registers[i] = values[i];
  }
#endif
  return installedFilter(&data);
}

ModuleEntry entryFrom(const char* path, const char* baseName, const void* base, DWORD size) {
  ModuleEntry e;
  e.path = path;
  e.baseName = baseName;
  e.base = toAddress(base);
  e.size = size;
  return e;
}

// MODULEENTRY32 of the ANSI tool-help functions, declared here so that the
// lookup does not depend on <tlhelp32.h> being complete.
struct ModuleEntry32 {
  // Windows writes straight into this layout, so field order and sizes must stay as they are.
  DWORD dwSize;
  DWORD th32ModuleID;
  DWORD th32ProcessID;
  DWORD GlblcntUsage;
  DWORD ProccntUsage;
  BYTE* modBaseAddr;
  DWORD modBaseSize;
  HMODULE hModule;
  char szModule[256];
  char szExePath[MAX_PATH];
};
constexpr DWORD kSnapModule = 0x8;  // TH32CS_SNAPMODULE

using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ModuleWalkFn = BOOL(WINAPI*)(HANDLE, ModuleEntry32*);

struct ModuleInfo {
  void* base;
  DWORD size;
  void* entry;
};
using EnumModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using ModuleInfoFn = BOOL(WINAPI*)(HANDLE, HMODULE, ModuleInfo*, DWORD);
using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, char*, DWORD);

// A null library gives a null function, so callers can chain lookups and test just the function
// pointers.
template <typename F>
F lookUp(HMODULE library, const char* name) {
  return library ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// Mirrors the debugging library's SYMBOL_INFO. Name is the start of a longer text that runs on
// into the buffer behind the struct.
struct SymbolInfo {
  ULONG SizeOfStruct;
  ULONG TypeIndex;
  ULONG64 Reserved[2];
  ULONG Index;
  ULONG Size;
  ULONG64 ModBase;
  ULONG Flags;
  ULONG64 Value;
  ULONG64 Address;
  ULONG Register;
  ULONG Scope;
  ULONG Tag;
  ULONG NameLen;
  ULONG MaxNameLen;
  CHAR Name[1];
};
using SymInitializeFn = BOOL(WINAPI*)(HANDLE, const char*, BOOL);
using SymFromAddrFn = BOOL(WINAPI*)(HANDLE, ULONG64, ULONG64*, SymbolInfo*);
// Null until symbolsInitialize finds the function; symbolFromAddress returns false until then.
SymFromAddrFn symFromAddr = nullptr;

}  // namespace

void setUnhandledExceptionFilter(ExceptionFilter filter) {
  installedFilter = filter;
  SetUnhandledExceptionFilter(systemFilter);
}

std::uint32_t getCurrentThreadId() { return GetCurrentThreadId(); }

// The result tells whether the functions exist, not whether modules were listed: a failed snapshot
// returns true and adds nothing. Entries are appended to `out`, which is not cleared.
bool toolhelpModules(std::vector<ModuleEntry>* out) {
  HMODULE library = GetModuleHandleA("kernel32.dll");
  auto create = lookUp<CreateSnapshotFn>(library, "CreateToolhelp32Snapshot");
  if (!create) {
    // `library` is replaced too, so that the two walk functions below come from the same library
    // as the snapshot function.
    library = LoadLibraryA("tlhelp32.dll");
    create = lookUp<CreateSnapshotFn>(library, "CreateToolhelp32Snapshot");
  }
  auto first = lookUp<ModuleWalkFn>(library, "Module32First");
  auto next = lookUp<ModuleWalkFn>(library, "Module32Next");
  if (!create || !first || !next) return false;
  HANDLE snapshot = create(kSnapModule, GetCurrentProcessId());
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  ModuleEntry32 entry;
  std::memset(&entry, 0, sizeof entry);
  // Module32First fails unless dwSize holds the structure's size; it is set again before each
  // Module32Next.
  entry.dwSize = sizeof entry;
  for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
    entry.szModule[sizeof entry.szModule - 1] = 0;
    entry.szExePath[sizeof entry.szExePath - 1] = 0;
    out->push_back(entryFrom(entry.szExePath, entry.szModule, entry.modBaseAddr, entry.modBaseSize));
    entry.dwSize = sizeof entry;
  }
  CloseHandle(snapshot);
  return true;
}

// Follows toolhelpModules: false means a function is missing, and a failed enumeration returns
// true with nothing added.
bool psapiModules(std::vector<ModuleEntry>* out) {
  HMODULE library = LoadLibraryA("psapi.dll");
  auto enumModules = lookUp<EnumModulesFn>(library, "EnumProcessModules");
  auto info = lookUp<ModuleInfoFn>(library, "GetModuleInformation");
  auto fileName = lookUp<ModuleNameFn>(library, "GetModuleFileNameExA");
  auto baseName = lookUp<ModuleNameFn>(library, "GetModuleBaseNameA");
  if (!enumModules || !info || !fileName || !baseName) return false;
  HANDLE process = GetCurrentProcess();
  HMODULE modules[1024];
  DWORD needed = 0;
  if (!enumModules(process, modules, sizeof modules, &needed)) return true;
  DWORD count = needed / sizeof(HMODULE);
  // `needed` covers all modules, even those that did not fit. With 4-byte handles, 1100 modules
  // give 4400 bytes and a count of 1100, which is cut to the array's 1024.
  if (count > 1024) count = 1024;
  for (DWORD i = 0; i < count; ++i) {
    ModuleInfo mi = {};
    if (!info(process, modules[i], &mi, sizeof mi)) continue;
    // Both buffers start zeroed and the calls get 1023 as the size, so the last byte stays a
    // terminator and a failed name lookup leaves an empty text.
    char path[1024] = "", name[1024] = "";
    fileName(process, modules[i], path, 1023);
    baseName(process, modules[i], name, 1023);
    out->push_back(entryFrom(path, name, mi.base, mi.size));
  }
  return true;
}

// Must run before symbolFromAddress. TRUE makes SymInitialize take in the modules already loaded
// in the process.
bool symbolsInitialize() {
  HMODULE library = LoadLibraryA("DBGHELP.DLL");
  auto initialize = lookUp<SymInitializeFn>(library, "SymInitialize");
  symFromAddr = lookUp<SymFromAddrFn>(library, "SymFromAddr");
  if (initialize) initialize(GetCurrentProcess(), nullptr, TRUE);
  return symFromAddr != nullptr;
}

bool symbolFromAddress(std::uint32_t address, std::string* name) {
  if (!symFromAddr) return false;
  constexpr ULONG kNameCapacity = 2000;
  // One static buffer serves all calls, which keeps over 2000 bytes off the stack but means two
  // threads must not call this at once.
  static unsigned char buffer[sizeof(SymbolInfo) + kNameCapacity];
  std::memset(buffer, 0, sizeof buffer);
  SymbolInfo* symbol = reinterpret_cast<SymbolInfo*>(buffer);
  symbol->SizeOfStruct = sizeof(SymbolInfo);
  symbol->MaxNameLen = kNameCapacity;
  ULONG64 displacement = 0;
  if (!symFromAddr(GetCurrentProcess(), address, &displacement, symbol)) return false;
  // Ends the text even if a name fills the whole buffer.
  buffer[sizeof buffer - 1] = 0;
  *name = symbol->Name;
  return true;
}

// Reading through ReadProcessMemory turns an unmapped address into a false result instead of
// another exception. A partial read also counts as failure.
bool readProcessMemory(std::uint32_t address, void* out, std::size_t size) {
  SIZE_T done = 0;
  const void* from = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address));
  return ReadProcessMemory(GetCurrentProcess(), from, out, size, &done) && done == size;
}

bool isServerR2() { return GetSystemMetrics(89 /* SM_SERVERR2 */) != 0; }

std::string userLanguageName() {
  char name[256] = "";
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, name, sizeof name) <= 0) return std::string();
  name[sizeof name - 1] = 0;
  return name;
}

// A null module selects a shared system cursor, which must not be destroyed.
void setArrowCursor() { SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))); }

}  // namespace plat
