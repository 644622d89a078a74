// The unhandled-exception filter and the facts of the crash report taken
// from the running system.
#include <algorithm>

#include "platform/crash.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/crash_report.h"
#include "sg_core/stable_order.h"

namespace {

// Catches unhandled faults and gathers what the report needs from the running process.
// installCrashHook stores a callback and registers crashFilter, which turns the system's exception
// data into a CrashRecord and passes it on. buildCrashReport can then add modules, thread numbers,
// system versions and the call stack to that record and leave the wording to crashReportText. The
// callback, the re-entry flag and the main thread's number are shared by the whole process.
CrashCallback crashCallback = nullptr;
// The filter may be entered again by a fault inside the callback; that one
// goes to the system. A plain flag: the filter runs on the faulting thread.
bool insideCrashFilter = false;
// Starts as the thread that runs the static initialisers; noteMainThread replaces it.
std::uint32_t mainThreadId = plat::getCurrentThreadId();

std::vector<ProcessModule> fromEntries(const std::vector<plat::ModuleEntry>& entries) {
  std::vector<ProcessModule> modules;
  for (const plat::ModuleEntry& e : entries) modules.push_back({e.path, e.baseName, e.base, e.size});
  return modules;
}

std::string internetExplorerVersion() {
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer", plat::kKeyQueryValue,
                         &key) != 0)
    return std::string();
  std::uint32_t type = 0;
  std::string data;
  std::int32_t status = plat::regQueryValueEx(key, "Version", &type, &data);
  // Closed before the status is examined, so the early return below does not leak the key.
  plat::regCloseKey(key);
  if (status != 0 || (type != plat::kRegSz && type != plat::kRegExpandSz)) return std::string();
  // Registry strings may be stored with their terminator, which would otherwise end up inside the
  // report's text.
  std::size_t end = data.find('\0');
  if (end != std::string::npos) data.resize(end);
  return data;
}

}  // namespace

void noteMainThread() { mainThreadId = plat::getCurrentThreadId(); }

std::vector<ProcessModule> listModules() {
  std::vector<plat::ModuleEntry> entries;
  if (!plat::toolhelpModules(&entries) || entries.empty()) {
    // A failed snapshot may have left some entries; clearing them keeps the two sources from
    // mixing.
    entries.clear();
    plat::psapiModules(&entries);
  }
  return fromEntries(entries);
}

std::string osVersionText() {
  static bool known = false;
  static std::string text;
  if (!known) {
    plat::OsVersion version;
    if (plat::getVersionEx(&version)) text = osVersionName(version, plat::isServerR2());
    else text = osVersionName(plat::OsVersion{}, false);
    // Set after a failed query too, so the fallback name is kept and the system is not asked
    // again.
    known = true;
  }
  return text;
}

void buildCrashReport(const CrashRecord& record, std::string& text) {
  CrashFacts facts;
  facts.modules = listModules();
  // crashReportText prints the modules in the order given, and CrashFacts requires them by base
  // address.
  StableSortByKey(facts.modules, [](const ProcessModule& module) { return module.base; });
  facts.threadId = plat::getCurrentThreadId();
  facts.mainThreadId = mainThreadId;
  facts.osVersion = osVersionText();
  facts.ieVersion = internetExplorerVersion();
  facts.language = plat::userLanguageName();
  // Symbols load modules of their own, so the walk asks for the list again.
  bool haveSymbols = plat::symbolsInitialize();
  facts.callStack = callStackText(record.registers[kRegEbp], record.registers[kRegEip], listModules(),
                                  haveSymbols ? plat::symbolFromAddress : nullptr, plat::readProcessMemory);
  crashReportText(record, facts, text);
}

CrashRecord crashRecordFrom(const plat::ExceptionData& data) {
  CrashRecord record;
  record.code = data.code;
  record.address = data.address;
  if (data.code == kAccessViolation) {
    // The first parameter of an access violation is the kind of access, the second the address
    // touched. Each is read only if the count covers it; otherwise the record's default stays.
    if (data.parameterCount >= 1) record.write = data.parameters[0] == 1 ? 1 : 0;
    if (data.parameterCount >= 2) record.memoryAddress = data.parameters[1];
  }
  // Copied by position, so the source must follow the order of CrashRegister.
  std::copy(data.registers, data.registers + 16, record.registers);
  return record;
}

int crashFilter(const plat::ExceptionData* data) {
  if (!data) return plat::kExceptionContinueSearch;
  switch (data->code) {
    case 0x80000003u:  // breakpoint
    case 0x80000004u:  // single step
    case 0xC0000025u:  // noncontinuable exception
    case 0xE06D7363u:  // a language exception nobody caught
      return plat::kExceptionContinueSearch;
    default:
      break;
  }
  // Without a callback, or when the callback itself faults, the system handles the exception.
  if (!crashCallback || insideCrashFilter) return plat::kExceptionContinueSearch;
  insideCrashFilter = true;
  int result = crashCallback(crashRecordFrom(*data));
  insideCrashFilter = false;
  return result;
}

void installCrashHook(CrashCallback callback) {
  // Stored before the filter is registered, so a fault right after registration already finds the
  // callback.
  crashCallback = callback;
  plat::setUnhandledExceptionFilter(crashFilter);
}
