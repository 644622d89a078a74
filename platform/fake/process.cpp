// Processes and library calls of the fake machine: recorded, with results
// the tests script.
#include "platform/fake/state.h"
#include "platform/system.h"

namespace fake {

using namespace detail;

// Scripts are searched from the newest back, so a later one overrides an earlier one that matches
// the same command.
void scriptProcess(const ProcessScript& script) { state().processScripts.push_back(script); }
const std::vector<ProcessStart>& processStarts() { return state().processStarts; }

void scriptLibraryCall(const std::string& library, const std::string& function, std::int32_t result,
                       std::uint32_t error) {
  state().libraryScripts.push_back(LibraryScript{library, function, result, error});
}
const std::vector<LibraryCall>& libraryCalls() { return state().libraryCalls; }

}  // namespace fake

namespace plat {

using namespace fake::detail;

namespace {

// What getExitCodeProcess reports while a process runs. A script whose exit code is 259 would look
// as if it never ended.
const std::uint32_t kStillActive = 259;

// The program a command line starts: its first word, quoted or not.
std::string programOf(const std::string& application, const std::string& commandLine) {
  // An explicit application name wins over the command line.
  if (!application.empty()) return application;
  std::size_t i = 0;
  while (i < commandLine.size() && commandLine[i] == ' ') ++i;
  if (i < commandLine.size() && commandLine[i] == '"') {
    std::size_t end = commandLine.find('"', i + 1);
    // A line such as "C:\a b\c.exe" /x, with its quotes, gives C:\a b\c.exe. If the closing quote
    // is missing, the rest of the line is taken.
    return commandLine.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
  }
  std::size_t end = commandLine.find(' ', i);
  return commandLine.substr(i, end == std::string::npos ? std::string::npos : end - i);
}

bool fileExists(const std::string& path) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return false;
  NodePtr n = findNode(p);
  return n && !n->folder;
}

bool isPathName(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// Process and thread handles both lead to the same entry, so waiting on either works. Do not keep
// the pointer across createProcess, which appends to the table and may move its entries.
RunningProcess* processOf(Handle h) {
  auto it = state().handles.find(h);
  if (it == state().handles.end()) return nullptr;
  if (it->second.kind != HandleKind::Process && it->second.kind != HandleKind::Thread) return nullptr;
  return &state().processes[it->second.process];
}

// The comparison avoids an unsigned wrap: once the end has passed, the result is 0.
std::uint64_t remaining(const RunningProcess& p) {
  return p.endsAtTick > state().tickCount ? p.endsAtTick - state().tickCount : 0;
}

}  // namespace

bool createProcess(const std::string& application, const std::string& commandLine, const std::string& folder,
                   int showWindow, std::uint32_t creationFlags, ProcessInfo* out) {
  // Recorded before any check, so tests also see starts that fail.
  state().processStarts.push_back(fake::ProcessStart{application, commandLine, folder, showWindow, creationFlags});
  const std::string subject = commandLine.empty() ? application : commandLine;
  if (injected("createProcess", subject)) return false;
  const fake::ProcessScript* script = nullptr;
  const auto& scripts = state().processScripts;
  for (auto it = scripts.rbegin(); it != scripts.rend() && !script; ++it)
    if (fake::detail::containsNoCase(subject, it->match)) script = &*it;
  if (!folder.empty()) {
    Path p;
    std::uint32_t error = 0;
    NodePtr n = parsePath(folder, &p, &error) ? findNode(p) : nullptr;
    // The folder is checked before the script's startError, so a bad folder is reported even when
    // the script asks for another error.
    if (!n || !n->folder) return fail(kErrorDirectory);
  }
  if (script && script->startError) return fail(script->startError);
  // Without a script, a program named by its path must exist.
  std::string program = programOf(application, commandLine);
  // A bare name such as "setup" is accepted without a file, as there is no search path here. A
  // scripted program needs no file either.
  if (!script && isPathName(program) && !fileExists(program) && !fileExists(program + ".exe"))
    return fail(kErrorFileNotFound);

  RunningProcess run;
  run.exitCode = script ? script->exitCode : 0;
  run.endsAtTick = state().tickCount + (script ? script->runMilliseconds : 0);
  state().processes.push_back(run);
  // The index is taken before the effect runs, since the effect may start processes of its own and
  // lengthen the table.
  std::size_t index = state().processes.size() - 1;
  if (script && script->effect) script->effect();

  HandleObj h;
  h.kind = HandleKind::Process;
  h.path = subject;
  h.process = index;
  ProcessInfo info;
  info.process = newHandle(h);
  h.kind = HandleKind::Thread;
  info.thread = newHandle(h);
  // The ids follow the index: the first process gets 1000, the second 1004.
  info.processId = static_cast<std::uint32_t>(1000 + 4 * index);
  if (out)
    *out = info;
  else {
    // With no out the caller could never close the handles, so they are dropped here. The process
    // entry stays.
    state().handles.erase(info.process);
    state().handles.erase(info.thread);
  }
  return true;
}

std::uint32_t waitForSingleObject(Handle h, std::uint32_t milliseconds) {
  RunningProcess* p = processOf(h);
  if (!p) return fail(kErrorInvalidHandle), kWaitFailed;
  std::uint64_t left = remaining(*p);
  // No real time passes; the fake clock is moved on instead. With 500 ms left, a wait of 200 times
  // out and a wait of 500 succeeds. A process that has ended succeeds even with a wait of 0.
  if (milliseconds != kInfinite && milliseconds < left) {
    fake::advanceClock(milliseconds);
    return kWaitTimeout;
  }
  fake::advanceClock(static_cast<std::uint32_t>(left));
  return kWaitObject0;
}

bool getExitCodeProcess(Handle process, std::uint32_t* code) {
  RunningProcess* p = processOf(process);
  if (!p) return fail(kErrorInvalidHandle);
  *code = remaining(*p) ? kStillActive : p->exitCode;
  return true;
}

// Records the call before any check, then lets the newest matching script decide. result is
// written only on success.
bool callLibraryFunction(const std::string& library, const std::string& function, std::int32_t* result) {
  state().libraryCalls.push_back(fake::LibraryCall{library, function});
  if (injected("callLibraryFunction", library)) return false;
  const auto& scripts = state().libraryScripts;
  for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
    // The function name must match exactly, while the library is matched without regard to letter
    // case.
    if (it->function != function || !containsNoCase(library, it->library)) continue;
    if (it->error) return fail(it->error);
    *result = it->result;
    return true;
  }
  // Without a script, a library given by path must exist as a file. A bare name is taken as
  // present, and the call then returns 0 unless the function is marked missing.
  if (isPathName(library) && !fileExists(library)) return fail(kErrorModNotFound);
  if (functionMissing(function.c_str())) return fail(kErrorProcNotFound);
  *result = 0;
  return true;
}

// The answer depends on the function name alone; library plays no part.
bool libraryHasFunction(const std::string& library, const std::string& function) {
  return !functionMissing(function.c_str());
}

}  // namespace plat
