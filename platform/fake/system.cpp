// System information, environment, clock, last error and security of the
// fake machine.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "platform/fake/state.h"
#include "platform/system.h"

namespace plat {

using namespace fake::detail;

// Answers the system calls from the one shared State: the getters read fields of its machine, and
// several calls that would change a real system append a line to systemCalls, in call order, so a
// test can inspect them. Scripted failures come in through injected and absent functions through
// functionMissing, both asked before a result is produced. Failures raised through fail or
// injected leave their reason in lastError, where getLastError finds it. The environment calls
// share one map keyed by lower-case name, which the expansion of %NAME% text reads as well.
std::uint32_t getLastError() { return state().lastError; }
void setLastError(std::uint32_t code) { state().lastError = code; }

// Searches the table in order and ends the text with a line break, as Windows does: code 5 gives
// "Access is denied." plus CR LF. A code outside the table gives an empty string, so callers need
// their own fallback text.
std::string formatSystemMessage(std::uint32_t code) {
  static const struct {
    std::uint32_t code;
    const char* text;
  } kMessages[] = {
      {0, "The operation completed successfully."},
      {1, "Incorrect function."},
      {2, "The system cannot find the file specified."},
      {3, "The system cannot find the path specified."},
      {4, "The system cannot open the file."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {8, "Not enough memory resources are available to process this command."},
      {14, "Not enough memory resources are available to complete this operation."},
      {15, "The system cannot find the drive specified."},
      {17, "The system cannot move the file to a different disk drive."},
      {18, "There are no more files."},
      {19, "The media is write protected."},
      {21, "The device is not ready."},
      {32, "The process cannot access the file because it is being used by another process."},
      {33, "The process cannot access the file because another process has locked a portion of the file."},
      {80, "The file exists."},
      {87, "The parameter is incorrect."},
      {112, "There is not enough space on the disk."},
      {120, "This function is not supported on this system."},
      {123, "The filename, directory name, or volume label syntax is incorrect."},
      {145, "The directory is not empty."},
      {170, "The requested resource is in use."},
      {183, "Cannot create a file when that file already exists."},
      {267, "The directory name is invalid."},
      {1332, "No mapping between account names and security IDs was done."},
  };
  for (auto& m : kMessages)
    if (m.code == code) return std::string(m.text) + "\r\n";
  return std::string();
}

std::string getCommandLine() { return state().machine.commandLine; }

std::string getModuleFileName() { return state().machine.moduleFileName; }

// The pointer leads into the storage of moduleImage itself, so it holds only until that buffer is
// replaced or resized.
const std::uint8_t* getModuleBase() {
  return reinterpret_cast<const std::uint8_t*>(state().machine.moduleImage.data());
}

// Throwing stands in for the call that never returns. The stack unwinds up to whoever catches
// ProcessExit, so destructors run on the way, and a catch-all handler in between would swallow the
// exit.
void exitProcess(std::uint32_t code) { throw fake::ProcessExit{code}; }

void writeStandardError(const std::string& text) { state().machine.standardError += text; }

// No real time passes; the fake clock is moved forward instead.
void sleep(std::uint32_t milliseconds) { fake::advanceClock(milliseconds); }

// Keeps the low 32 bits of the 64-bit count, so it wraps as on Windows: 4294967296 ms reads as 0.
// Measure spans by unsigned subtraction, not by comparing two readings.
std::uint32_t getTickCount() { return static_cast<std::uint32_t>(state().tickCount); }

bool getVersionEx(OsVersion* out) {
  if (injected("getVersionEx", "")) return false;
  *out = state().machine.os;
  return true;
}

bool isWow64Process() {
  // A system without the function counts as not running under WOW64, which is an answer and not an
  // error.
  if (functionMissing("IsWow64Process")) return false;
  return state().machine.wow64;
}

// The cookie carries the state before the call, which makes nested pairs work. The first disable
// hands out 0 and a second one 1; reverting in reverse order, 1 keeps redirection off and 0 turns
// it back on. A missing function leaves no line in systemCalls, while a machine without WOW64
// leaves one and then fails.
bool disableWow64FsRedirection(std::uintptr_t* cookie) {
  if (functionMissing("Wow64DisableWow64FsRedirection")) return fail(kErrorCallNotImplemented);
  state().systemCalls.push_back("disableWow64FsRedirection");
  if (!state().machine.wow64) return fail(kErrorInvalidFunction);
  *cookie = state().redirectionDisabled ? 1 : 0;
  state().redirectionDisabled = true;
  return true;
}

bool revertWow64FsRedirection(std::uintptr_t cookie) {
  if (functionMissing("Wow64RevertWow64FsRedirection")) return fail(kErrorCallNotImplemented);
  state().systemCalls.push_back("revertWow64FsRedirection");
  if (!state().machine.wow64) return fail(kErrorInvalidFunction);
  state().redirectionDisabled = cookie != 0;
  return true;
}

bool getEnvironmentVariable(const std::string& name, std::string* value) {
  auto it = state().environment.find(lower(name));
  // On failure the caller's string is not touched. On success the value starts after the first
  // '=', which ends the name because setEnvironmentVariable refuses names containing one: "A=b=c"
  // yields "b=c".
  if (it == state().environment.end()) return fail(kErrorEnvVarNotFound);
  *value = it->second.substr(it->second.find('=') + 1);
  return true;
}

bool setEnvironmentVariable(const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos) return fail(kErrorInvalidParameter);
  // Setting a name again in another letter case replaces the entry together with its spelling. An
  // empty value still leaves the variable defined.
  state().environment[lower(name)] = name + "=" + value;
  return true;
}

// %NAME% of a defined variable is replaced; anything else stays as it is.
std::string expandEnvironmentStrings(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  // With only X defined as 1, "%A%X%" becomes "%A1": A is unknown, so "%A" is copied and the scan
  // resumes at the second '%', which then opens X. Inserted values are not scanned again. In "%%"
  // there is no name between the signs, so one '%' is copied and the next is tried as an opener.
  while (i < text.size()) {
    std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    std::string value;
    if (close != std::string::npos && close > i + 1 && getEnvironmentVariable(text.substr(i + 1, close - i - 1), &value)) {
      out += value;
      i = close + 1;
    } else if (close != std::string::npos && close > i + 1) {
      out += text.substr(i, close - i);  // the second '%' may open the next name
      i = close;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// ASCII stays; a few Latin-1 letters of the ANSI code page 1252 become
// their code page 437 bytes, so a test can tell converted text from the
// original; any other byte above 127 has no OEM form here.
bool ansiToOem(const std::string& text, std::string* out) {
  static const struct {
    unsigned char ansi, oem;
  } kLetters[] = {
      {0xE4, 0x84}, {0xF6, 0x94}, {0xFC, 0x81}, {0xC4, 0x8E}, {0xD6, 0x99},
      {0xDC, 0x9A}, {0xDF, 0xE1}, {0xE9, 0x82}, {0xE8, 0x8A}, {0xE7, 0x87},
  };
  if (injected("ansiToOem", text)) return false;
  // Built aside and assigned at the end, so a byte without a mapping leaves the output as it was,
  // and text and out may be the same string.
  std::string oem;
  // The unsigned type matters: as a negative char, a byte such as 0xE4 would pass the ASCII test
  // and never reach the table.
  for (unsigned char c : text) {
    if (c < 0x80) {
      oem += static_cast<char>(c);
      continue;
    }
    const auto* letter = std::find_if(std::begin(kLetters), std::end(kLetters), [c](const auto& l) { return l.ansi == c; });
    if (letter == std::end(kLetters)) return false;
    oem += static_cast<char>(letter->oem);
  }
  *out = oem;
  return true;
}

bool isUserAdministrator() { return state().machine.admin; }

bool adjustPrivilege(const std::string& name, bool enable) {
  // Recorded before the injected failure is looked at, so refused attempts show up in systemCalls
  // too.
  state().systemCalls.push_back("adjustPrivilege " + name + (enable ? " on" : " off"));
  return !injected("adjustPrivilege", name);
}

bool exitWindowsEx(std::uint32_t flags, std::uint32_t reason) {
  // Large enough for the longest text: 16 characters of prefix, 8 hex digits and the terminator
  // make 25.
  char text[40];
  std::snprintf(text, sizeof text, "exitWindowsEx 0x%x", flags);
  state().systemCalls.push_back(text);
  return !injected("exitWindowsEx", "");
}

bool grantFolderAccess(const std::string& path, int wellKnownSid) {
  // The record comes first, even for a path that turns out to be bad. After that only the
  // existence of the node is checked; no access rights are stored.
  state().systemCalls.push_back("grantFolderAccess " + path + " " + std::to_string(wellKnownSid));
  if (injected("grantFolderAccess", path)) return false;
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return fail(error);
  NodePtr node = findNode(p);
  if (!node) return fail(kErrorFileNotFound);
  return true;
}

std::string getComputerName() { return state().machine.computerName; }
std::string getUserName() { return state().machine.userName; }

}  // namespace plat
