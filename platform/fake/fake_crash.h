// Control API of the fake's crash facilities: the installed exception
// filter, the module lists, symbols and readable memory of the "process".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/crash.h"

namespace fake {

struct CrashMachine {
  plat::ExceptionFilter filter = nullptr;  // what setUnhandledExceptionFilter installed
  bool toolhelpAvailable = true;
  std::vector<plat::ModuleEntry> toolhelpModules;
  bool psapiAvailable = true;
  std::vector<plat::ModuleEntry> psapiModules;
  bool symbolsAvailable = false;
  int symbolInitializations = 0;
  std::map<std::uint32_t, std::string> symbols;  // exact code address -> name
  // Readable memory: blocks by start address.
  std::map<std::uint32_t, std::string> memory;
  std::uint32_t threadId = 1;
  bool serverR2 = false;
  std::string languageName = "English (United States)";
  int arrowCursorCalls = 0;
  // Runs inside setArrowCursor (the fatal path calls it before its box).
  std::function<void()> onArrowCursor;
};
// The crash part of the machine; resetCrash() restores these defaults.
CrashMachine& crashMachine();
void resetCrash();
// Places 32-bit words as readable memory at `address`.
void putMemoryWords(std::uint32_t address, const std::vector<std::uint32_t>& words);

}  // namespace fake
