// Process, system information, environment and processes (kernel32).
#include <vector>

#include "platform/system.h"
#include "platform/win32/win.h"

namespace plat {

// Wraps process-level Windows calls so that callers see std::string, bool and plain integers. Text
// of unknown length is fetched into a buffer that grows until the result fits, and functions that
// some systems lack are looked up by name. Failure details travel in the thread's last error, so
// clean-up that might overwrite it saves and restores it. Process handles from createProcess feed
// the wait and exit-code functions, and the cookie from switching off file redirection feeds the
// call that restores it.
std::uint32_t getLastError() { return GetLastError(); }
void setLastError(std::uint32_t code) { SetLastError(code); }

std::string formatSystemMessage(std::uint32_t code) {
  char* buffer = nullptr;
  // The system allocates the text and stores its address in buffer, hence the cast and the
  // LocalFree below. Inserts are ignored because no arguments are passed, so a %1 stays in the
  // text. An unknown code gives an empty string.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                           reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = n && buffer ? std::string(buffer, n) : std::string();
  if (buffer) LocalFree(buffer);
  return text;
}

std::string getCommandLine() {
  const char* line = GetCommandLineA();
  return line ? line : "";
}

std::string getModuleFileName() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A buffer that is too small comes back full, with n equal to its size, so only a smaller n
    // proves the path complete. The size doubles from 260 up to 33280, and if that is still too
    // small the result is empty.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

// The module handle of the running program is the address at which its image is loaded.
const std::uint8_t* getModuleBase() { return reinterpret_cast<const std::uint8_t*>(GetModuleHandleA(nullptr)); }

void exitProcess(std::uint32_t code) { ExitProcess(code); }

void writeStandardError(const std::string& text) {
  // A program of the GUI subsystem started from a desktop has no handle here.
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
void sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }
// The counter wraps to 0 after about 49.7 days, so compare times by unsigned subtraction.
std::uint32_t getTickCount() { return GetTickCount(); }

// From Windows 8.1 on, the numbers depend on the program's manifest: without an entry for the
// newer system they stay at 6.2.
bool getVersionEx(OsVersion* out) {
  OSVERSIONINFOEXA v;
  ZeroMemory(&v, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) {
    // Windows 95 and NT 4 before SP6 only know the short record.
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&v))) return false;
  }
  out->major = v.dwMajorVersion;
  out->minor = v.dwMinorVersion;
  out->build = v.dwBuildNumber;
  out->platformId = v.dwPlatformId;
  // After the short record these three fields are 0, because v was zeroed and the call did not
  // fill them.
  out->productType = v.wProductType;
  out->servicePackMajor = v.wServicePackMajor;
  out->servicePackMinor = v.wServicePackMinor;
  out->csdVersion = v.szCSDVersion;
  return true;
}

bool isWow64Process() {
  using Fn = BOOL(WINAPI*)(HANDLE, PBOOL);
  static Fn fn = win32::lookup<Fn>("kernel32.dll", "IsWow64Process");
  BOOL wow64 = FALSE;
  // A system without the function has no WOW64 layer to report, so the answer is false.
  return fn && fn(GetCurrentProcess(), &wow64) && wow64;
}

// Redirection is switched for the calling thread only, so the revert must run on the same thread.
// The cookie is written only on success; do not revert after a failure.
bool disableWow64FsRedirection(std::uintptr_t* cookie) {
  using Fn = BOOL(WINAPI*)(PVOID*);
  static Fn fn = win32::lookup<Fn>("kernel32.dll", "Wow64DisableWow64FsRedirection");
  if (!fn) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  PVOID old = nullptr;
  if (!fn(&old)) return false;
  *cookie = reinterpret_cast<std::uintptr_t>(old);
  return true;
}

bool revertWow64FsRedirection(std::uintptr_t cookie) {
  using Fn = BOOL(WINAPI*)(PVOID);
  static Fn fn = win32::lookup<Fn>("kernel32.dll", "Wow64RevertWow64FsRedirection");
  if (!fn) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  return fn(reinterpret_cast<PVOID>(cookie)) != 0;
}

std::string expandEnvironmentStrings(const std::string& text) {
  std::vector<char> buffer(text.size() + 256);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD n = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // n counts the terminator, so n equal to the size still fits. A text of 10 characters starts
    // with 266 bytes; if 300 are needed, the buffer becomes 301 and the next pass succeeds. The
    // attempts are limited because the variables may change between calls.
    if (n <= buffer.size()) return std::string(buffer.data());
    buffer.resize(n + 1);
  }
  return std::string();
}

namespace {

// UTF-16 text in a plain vector: std::wstring would bring a second string
// class of the library into the installer for this one use.
using WideText = std::vector<wchar_t>;

// Lengths are passed explicitly, so the result carries no terminator. Empty text returns early
// because the conversion rejects a length of 0; for other text an empty result means failure,
// which ansiToOem relies on.
WideText wideFrom(UINT codePage, const std::string& text) {
  if (text.empty()) return WideText();
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return WideText();
  WideText wide(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n) != n)
    return WideText();
  return wide;
}

}  // namespace

// Converts through UTF-16 and succeeds only if every character survives. On failure *out keeps its
// old value.
bool ansiToOem(const std::string& text, std::string* out) {
  if (text.empty()) {
    out->clear();
    return true;
  }
  const WideText wide = wideFrom(CP_ACP, text);
  if (wide.empty()) return false;
  const int wideSize = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // The first call measures, the second writes. Both report whether a default character had to
  // stand in for a letter, and either report ends the conversion.
  int n = WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideSize, nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  std::string oem(static_cast<std::size_t>(n), '\0');
  usedDefault = FALSE;
  if (WideCharToMultiByte(CP_OEMCP, 0, wide.data(), wideSize, &oem[0], n, nullptr, &usedDefault) != n || usedDefault)
    return false;
  // Without WC_NO_BEST_FIT_CHARS (which older systems refuse) a letter
  // with no OEM form may become a look-alike ("o" for an o with tilde)
  // without the default character being used; the batch would then name
  // another file. Only a conversion that reads back unchanged is exact.
  if (wideFrom(CP_OEMCP, oem) != wide) return false;
  *out = oem;
  return true;
}

bool getEnvironmentVariable(const std::string& name, std::string* value) {
  std::vector<char> buffer(256);
  for (;;) {
    // A return of 0 means either a missing variable or an empty one, and only the last error
    // separates them, so an old code must be cleared first.
    SetLastError(0);
    DWORD n = GetEnvironmentVariableA(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value->clear();
      return true;
    }
    // On success n leaves out the terminator; when the buffer is too small it counts it. A value
    // of 255 characters fits at once, while one of 256 returns 257, grows the buffer to 258 and
    // fits on the next pass.
    if (n < buffer.size()) {
      value->assign(buffer.data(), n);
      return true;
    }
    buffer.resize(n + 1);
  }
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
  // An empty value leaves the variable defined but empty. Removing it would take a null pointer,
  // which is never passed here.
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

bool createProcess(const std::string& application, const std::string& commandLine, const std::string& folder,
                   int showWindow, std::uint32_t creationFlags, ProcessInfo* out) {
  STARTUPINFOA si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  // A negative showWindow leaves the choice of window state to the started program.
  if (showWindow >= 0) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(showWindow);
  }
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);
  // CreateProcessA may write into the command line.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE,
                      creationFlags, nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return false;
  // With out given, the caller owns both handles and must close them. Otherwise they are closed
  // here, which does not stop the new process.
  if (out) {
    out->process = reinterpret_cast<Handle>(pi.hProcess);
    out->thread = reinterpret_cast<Handle>(pi.hThread);
    out->processId = pi.dwProcessId;
  } else {
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  return true;
}

std::uint32_t waitForSingleObject(Handle h, std::uint32_t milliseconds) {
  return WaitForSingleObject(win32::handle(h), milliseconds);
}

// A process still running yields STILL_ACTIVE (259), so wait for it to end before trusting the
// code.
bool getExitCodeProcess(Handle process, std::uint32_t* code) {
  DWORD c = 0;
  if (!GetExitCodeProcess(win32::handle(process), &c)) return false;
  *code = c;
  return true;
}

// The function must take no arguments and return an HRESULT, as DllRegisterServer does. True means
// it was called; whether it succeeded is in *result.
bool callLibraryFunction(const std::string& library, const std::string& function, std::int32_t* result) {
  HMODULE m = LoadLibraryA(library.c_str());
  if (!m) return false;
  using Fn = HRESULT(STDAPICALLTYPE*)();
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(m, function.c_str())));
  if (!fn) {
    DWORD error = GetLastError();
    FreeLibrary(m);
    SetLastError(error);
    return false;
  }
  *result = fn();
  FreeLibrary(m);
  return true;
}

bool libraryHasFunction(const std::string& library, const std::string& function) {
  HMODULE m = GetModuleHandleA(library.c_str());
  // GetModuleHandleA adds no reference, so only a library loaded here is freed. Freeing one that
  // was already present would drop a reference held elsewhere.
  bool loaded = false;
  if (!m) {
    m = LoadLibraryA(library.c_str());
    loaded = m != nullptr;
  }
  if (!m) return false;
  bool found = GetProcAddress(m, function.c_str()) != nullptr;
  if (loaded) FreeLibrary(m);
  return found;
}

std::string getComputerName() {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = sizeof buffer;
  return GetComputerNameA(buffer, &n) ? std::string(buffer, n) : std::string();
}

std::string getUserName() {
  char buffer[257];
  DWORD n = sizeof buffer;
  if (!GetUserNameA(buffer, &n)) return std::string();
  // Unlike GetComputerNameA, this call counts the terminator in n, so the text is read up to its
  // zero instead.
  return std::string(buffer);
}

}  // namespace plat
