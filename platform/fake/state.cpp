// The fake machine's state, its standard configuration and failure injection.
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_gdi.h"
#include "platform/fake/state.h"

#include <cctype>

namespace fake {
namespace detail {

// The machine is the standard one from the first use on.
State& state() {
  static State* s = nullptr;
  if (!s) {
    // The pointer is set before reset() runs, because reset() calls state() itself and would
    // otherwise recurse without end. The object is not deleted, so it can still be used while
    // static objects are destroyed at exit.
    s = new State;
    fake::reset();
  }
  return *s;
}

std::string lower(const std::string& s) {
  std::string r = s;
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// An empty part matches any text, so a failure rule or script with an empty match applies to every
// subject.
bool containsNoCase(const std::string& text, const std::string& part) {
  return part.empty() || lower(text).find(lower(part)) != std::string::npos;
}

// Returns false so that a caller can set the error and leave in one statement.
bool fail(std::uint32_t error) {
  state().lastError = error;
  return false;
}

// Logs the call, then returns the code of the first rule that fires, or 0. Rules are tried in the
// order they were added, and once one fires the later ones are not counted down for that call.
std::uint32_t injectedCode(const char* operation, const std::string& subject) {
  state().operations.push_back(Operation{operation, subject});
  for (Failure& f : state().failures) {
    if (f.operation != operation) continue;
    if (f.exact ? lower(subject) != lower(f.match) : !containsNoCase(subject, f.match)) continue;
    // With skip 2 and times 1, two matching calls pass, the third fails and the fourth passes
    // again. A skipped rule still lets later rules act on the same call.
    if (f.skip > 0) {
      --f.skip;
      continue;
    }
    // Zero means used up; a negative count is not lowered and so fails without limit.
    if (f.times == 0) continue;
    if (f.times > 0) --f.times;
    return f.error;
  }
  return 0;
}

// For calls that report through the last error. Those that return their code directly use
// injectedCode and leave the last error alone.
bool injected(const char* operation, const std::string& subject) {
  std::uint32_t error = injectedCode(operation, subject);
  if (error == 0) return false;
  state().lastError = error;
  return true;
}

bool functionMissing(const char* name) { return state().missingFunctions.count(name) != 0; }

}  // namespace detail

using namespace detail;

// A reference to the live settings: changes take effect at once, and reset() puts the standard
// values back.
Machine& machine() { return state().machine; }

void setModuleImage(const std::string& bytes) { state().machine.moduleImage = bytes; }

void setFunctionMissing(const std::string& function, bool missing) {
  if (missing)
    state().missingFunctions.insert(function);
  else
    state().missingFunctions.erase(function);
}

// The match may be any part of the subject, ignoring case. Times is the number of failures and
// skip the number of matching calls let through first.
void failOn(const std::string& operation, const std::string& match, std::uint32_t error, int times, int skip) {
  state().failures.push_back(Failure{operation, match, error, times, skip});
}

// The whole subject must match, still ignoring case, so a rule for a folder does not hit the files
// in it.
void failOnExactly(const std::string& operation, const std::string& subject, std::uint32_t error, int times,
                   int skip) {
  state().failures.push_back(Failure{operation, subject, error, times, skip, true});
}

// Removes the rules but leaves the operation log, which has its own call.
void clearFailures() { state().failures.clear(); }

const std::vector<Operation>& operationLog() { return state().operations; }
void clearOperationLog() { state().operations.clear(); }

// 2024-01-15 10:00:00 UTC as a FILETIME.
static const std::uint64_t kStandardNow = 133497864000000000ull;

void advanceClock(std::uint32_t milliseconds) {
  state().tickCount += milliseconds;
  // A FILETIME tick is 100 ns, so a millisecond is 10000 of them. The cast comes before the
  // multiplication, as 32 bits would overflow from 429497 ms on, about seven minutes.
  state().nowTicks += static_cast<std::uint64_t>(milliseconds) * 10000u;
}

plat::FileTime now() { return plat::FileTime{state().nowTicks}; }
// Moves the wall clock alone; the tick count stays, as it does when a user changes the time.
void setNow(plat::FileTime utc) { state().nowTicks = utc.ticks; }

static void setEnv(const std::string& name, const std::string& value) {
  // The lowered name is the key, so lookups can ignore case, while the entry keeps the original
  // spelling.
  state().environment[lower(name)] = name + "=" + value;
}

void reset() {
  State& s = state();
  // Assigned in place, so references to the state stay valid while handles, failure rules, scripts
  // and logs are dropped.
  s = State();
  s.nowTicks = kStandardNow;
  s.tickCount = 1000000;

  Machine& m = s.machine;
  m.commandLine = "C:\\Setup\\setup.exe";
  m.moduleFileName = "C:\\Setup\\setup.exe";
  m.windowsDir = "C:\\Windows";
  m.systemDir = "C:\\Windows\\System32";
  m.tempPath = "C:\\Temp\\";
  m.computerName = "FAKEPC";
  m.userName = "User";
  m.os.major = 10;
  m.os.minor = 0;
  m.os.build = 19045;
  m.os.platformId = 2;
  m.os.productType = 1;

  // These must run before the folders, files and registry values below are put in place.
  resetFiles();
  resetGdi();
  resetDialogs();
  resetRegistry();

  const char* env[][2] = {
      {"SystemRoot", "C:\\Windows"},
      {"windir", "C:\\Windows"},
      {"SystemDrive", "C:"},
      {"TEMP", "C:\\Temp"},
      {"TMP", "C:\\Temp"},
      {"ProgramFiles", "C:\\Program Files"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"ProgramData", "C:\\ProgramData"},
      {"ALLUSERSPROFILE", "C:\\ProgramData"},
      {"USERPROFILE", "C:\\Users\\User"},
      {"APPDATA", "C:\\Users\\User\\AppData\\Roaming"},
      {"LOCALAPPDATA", "C:\\Users\\User\\AppData\\Local"},
      {"COMPUTERNAME", "FAKEPC"},
      {"USERNAME", "User"},
      {"ComSpec", "C:\\Windows\\System32\\cmd.exe"},
      {"PATH", "C:\\Windows\\System32;C:\\Windows"},
  };
  for (auto& e : env) setEnv(e[0], e[1]);

  const std::string startMenu = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
  const std::string commonStartMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
  // Keyed by CSIDL number. Two numbers may share a path, as 0x00 and 0x10 do for the desktop.
  s.specialFolders = {
      {0x00, "C:\\Users\\User\\Desktop"},
      {0x02, startMenu + "\\Programs"},
      {0x05, "C:\\Users\\User\\Documents"},
      {0x06, "C:\\Users\\User\\Favorites"},
      {0x07, startMenu + "\\Programs\\Startup"},
      {0x0b, startMenu},
      {0x10, "C:\\Users\\User\\Desktop"},
      {0x14, "C:\\Windows\\Fonts"},
      {0x16, commonStartMenu},
      {0x17, commonStartMenu + "\\Programs"},
      {0x18, commonStartMenu + "\\Programs\\Startup"},
      {0x19, "C:\\Users\\Public\\Desktop"},
      {0x1a, "C:\\Users\\User\\AppData\\Roaming"},
      {0x1c, "C:\\Users\\User\\AppData\\Local"},
      {0x1f, "C:\\Users\\User\\Favorites"},
      {0x23, "C:\\ProgramData"},
      {0x24, "C:\\Windows"},
      {0x25, "C:\\Windows\\System32"},
      {0x26, "C:\\Program Files"},
      {0x28, "C:\\Users\\User"},
      {0x2b, "C:\\Program Files\\Common Files"},
      {0x2e, "C:\\Users\\Public\\Documents"},
  };
  // The folders have to exist as well, not just their table entries. This also creates System32,
  // where cmd.exe goes below.
  for (auto& f : s.specialFolders) makeFolder(f.second);
  makeFolder("C:\\Temp");
  makeFolder("C:\\Setup");
  putFile("C:\\Setup\\setup.exe", "");
  putFile("C:\\Windows\\System32\\cmd.exe", "");
  s.currentDir = "C:\\Setup";

  const std::string user = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::pair<const char*, int> userFolders[] = {
      {"Desktop", 0x10},   {"Programs", 0x02}, {"Personal", 0x05}, {"Favorites", 0x06}, {"Startup", 0x07},
      {"Start Menu", 0x0b}, {"Fonts", 0x14},   {"AppData", 0x1a},  {"Local AppData", 0x1c},
  };
  // Takes the paths from the table, so the registry and shGetSpecialFolderPath agree at the start:
  // "Personal" is 0x05, the Documents folder. A number missing from the table would add an empty
  // entry to it here.
  for (auto& f : userFolders) regPutString(user, f.first, s.specialFolders[f.second]);
  // Finds the "SOFTWARE" key that resetRegistry made, since key names ignore case, and does not
  // add a second one.
  const std::string common = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const std::pair<const char*, int> commonFolders[] = {
      {"Common Desktop", 0x19}, {"Common Programs", 0x17}, {"Common Start Menu", 0x16},
      {"Common Startup", 0x18}, {"Common AppData", 0x23},  {"Common Documents", 0x2e},
      {"Common Favorites", 0x1f},
  };
  for (auto& f : commonFolders) regPutString(common, f.first, s.specialFolders[f.second]);
  const std::string cv = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion";
  regPutString(cv, "ProgramFilesDir", "C:\\Program Files");
  regPutString(cv, "CommonFilesDir", "C:\\Program Files\\Common Files");
  // Creates the key without values. pendingRenames reads from it and gives an empty list until a
  // rename is stored.
  regResolve("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", true);
}

}  // namespace fake
