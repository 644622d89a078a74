// Process, modules, versions, environment and processes (kernel32, advapi32).
#pragma once

#include "platform/types.h"

namespace plat {

std::uint32_t getLastError();
void setLastError(std::uint32_t code);
// FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM) in the user's default language,
// as Windows returns it (usually ending in CR LF); empty when unknown.
std::string formatSystemMessage(std::uint32_t code);

std::string getCommandLine();                 // GetCommandLineA
std::string getModuleFileName();              // of the running program; empty on failure
// The running program's mapped image (GetModuleHandleA(NULL)): sections of
// the executable can be read at base + VirtualAddress.
const std::uint8_t* getModuleBase();
[[noreturn]] void exitProcess(std::uint32_t code);
// Writes `text` to the process's standard error handle when it has one (a
// script that started it redirected it); nothing happens otherwise.
void writeStandardError(const std::string& text);
void sleep(std::uint32_t milliseconds);
std::uint32_t getTickCount();

// GetVersionExA with OSVERSIONINFOEXA.
struct OsVersion {
  std::uint32_t major = 0, minor = 0, build = 0, platformId = 0;
  std::uint8_t productType = 0;  // VER_NT_WORKSTATION 1, DOMAIN_CONTROLLER 2, SERVER 3
  std::uint16_t servicePackMajor = 0, servicePackMinor = 0;
  std::string csdVersion;
};
bool getVersionEx(OsVersion* out);

// IsWow64Process looked up in kernel32; false when missing or not WOW64.
bool isWow64Process();
// Wow64DisableWow64FsRedirection / Wow64RevertWow64FsRedirection, looked up.
// The cookie is what the revert needs; false when missing or failing.
bool disableWow64FsRedirection(std::uintptr_t* cookie);
bool revertWow64FsRedirection(std::uintptr_t cookie);

std::string expandEnvironmentStrings(const std::string& text);
// `text`, given in the ANSI code page, in the OEM code page: the one the
// command processor reads batch files in (MultiByteToWideChar with CP_ACP,
// then WideCharToMultiByte with CP_OEMCP). False, `out` unchanged, when a
// character has no exact OEM form (the default character or a look-alike
// would stand in for it) or the conversion fails.
bool ansiToOem(const std::string& text, std::string* out);
// GetEnvironmentVariableA; false when the variable is not set.
bool getEnvironmentVariable(const std::string& name, std::string* value);
bool setEnvironmentVariable(const std::string& name, const std::string& value);

// CreateProcessA: `commandLine` exactly as Windows receives it; `folder`
// empty for the current one. showWindow is an SW_* value (applied through
// STARTF_USESHOWWINDOW when not negative).
struct ProcessInfo {
  Handle process = 0, thread = 0;
  std::uint32_t processId = 0;
};
bool createProcess(const std::string& application, const std::string& commandLine, const std::string& folder,
                   int showWindow, std::uint32_t creationFlags, ProcessInfo* out);
enum : std::uint32_t { kWaitObject0 = 0, kWaitTimeout = 258, kWaitFailed = 0xFFFFFFFFu, kInfinite = 0xFFFFFFFFu };
std::uint32_t waitForSingleObject(Handle h, std::uint32_t milliseconds);
bool getExitCodeProcess(Handle process, std::uint32_t* code);

// LoadLibraryA / GetProcAddress / FreeLibrary, reduced to what callers do with
// them: call an exported `HRESULT __stdcall f(void)` such as DllRegisterServer.
// Returns false (last error set) when the library or the export is missing;
// otherwise stores the function's result.
bool callLibraryFunction(const std::string& library, const std::string& function, std::int32_t* result);
// Whether a system library exports a function (LoadLibraryA + GetProcAddress).
bool libraryHasFunction(const std::string& library, const std::string& function);

// Security: whether the process token belongs to the Administrators group.
bool isUserAdministrator();
// Enable or disable a privilege (such as "SeShutdownPrivilege") in the process token.
bool adjustPrivilege(const std::string& name, bool enable);
bool exitWindowsEx(std::uint32_t flags, std::uint32_t reason);
// Give the given well-known group full access to a folder, inherited by its
// contents (SetEntriesInAclA + SetNamedSecurityInfoA). `sid` is the
// WELL_KNOWN_SID_TYPE value (WinWorldSid 1, WinBuiltinUsersSid 27...).
bool grantFolderAccess(const std::string& path, int wellKnownSid);

std::string getComputerName();
std::string getUserName();

// LoadLibraryA + GetProcAddress + call + FreeLibrary of an exported
// `HRESULT __stdcall f(void)`, telling which step failed: kLibraryCalled
// (the result is stored), kLibraryNotLoaded (LoadLibraryA gave no handle of
// 32 or more) or kLibraryExportMissing. The last error is left as the
// failing step left it.
enum : int { kLibraryCalled = 0, kLibraryNotLoaded = 1, kLibraryExportMissing = 2 };
int callLibraryExport(const std::string& library, const std::string& function, std::int32_t* result);

}  // namespace plat
