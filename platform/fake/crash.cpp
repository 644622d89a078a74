// Fake crash facilities: everything the real backend asks the system for
// comes from the CrashMachine that tests prepare.
#include <cstring>

#include "platform/crash.h"
#include "platform/fake/fake_crash.h"

namespace fake {

// Holds the installed filter as well as the prepared answers, so resetCrash also removes the
// filter.
CrashMachine& crashMachine() {
  static CrashMachine machine;
  return machine;
}

void resetCrash() { crashMachine() = CrashMachine(); }

// Stores the words as one block in the host's byte order, replacing a block at the same address.
// Two words at 0x1000 cover 0x1000 to 0x1007.
void putMemoryWords(std::uint32_t address, const std::vector<std::uint32_t>& words) {
  std::string bytes(words.size() * 4, '\0');
  // An empty vector's data() may be null, which memcpy must not be given.
  if (!words.empty()) std::memcpy(&bytes[0], words.data(), bytes.size());
  crashMachine().memory[address] = bytes;
}

}  // namespace fake

namespace plat {

void setUnhandledExceptionFilter(ExceptionFilter filter) { fake::crashMachine().filter = filter; }

std::uint32_t getCurrentThreadId() { return fake::crashMachine().threadId; }

bool toolhelpModules(std::vector<ModuleEntry>* out) {
  const fake::CrashMachine& m = fake::crashMachine();
  if (!m.toolhelpAvailable) return false;
  // Appends, so entries already in `out` stay in front.
  out->insert(out->end(), m.toolhelpModules.begin(), m.toolhelpModules.end());
  return true;
}

bool psapiModules(std::vector<ModuleEntry>* out) {
  const fake::CrashMachine& m = fake::crashMachine();
  if (!m.psapiAvailable) return false;
  out->insert(out->end(), m.psapiModules.begin(), m.psapiModules.end());
  return true;
}

bool symbolsInitialize() {
  fake::CrashMachine& m = fake::crashMachine();
  // Counted even when symbols are unavailable.
  ++m.symbolInitializations;
  return m.symbolsAvailable;
}

bool symbolFromAddress(std::uint32_t address, std::string* name) {
  const fake::CrashMachine& m = fake::crashMachine();
  if (!m.symbolsAvailable) return false;
  // Needs the exact address of a prepared symbol; an address just behind it finds nothing, and
  // `name` stays as it was.
  auto it = m.symbols.find(address);
  if (it == m.symbols.end()) return false;
  *name = it->second;
  return true;
}

bool readProcessMemory(std::uint32_t address, void* out, std::size_t size) {
  for (const auto& block : fake::crashMachine().memory) {
    // 64-bit, so a block reaching the top of the address space does not wrap: 4 bytes at
    // 0xFFFFFFFC end at 0x100000000.
    std::uint64_t start = block.first, end = start + block.second.size();
    // The range must fit inside a single block. Neighbouring blocks are not joined, and a partial
    // fit copies nothing.
    if (address >= start && address + static_cast<std::uint64_t>(size) <= end) {
      std::memcpy(out, block.second.data() + (address - start), size);
      return true;
    }
  }
  return false;
}

bool isServerR2() { return fake::crashMachine().serverR2; }

std::string userLanguageName() { return fake::crashMachine().languageName; }

void setArrowCursor() {
  fake::CrashMachine& m = fake::crashMachine();
  ++m.arrowCursorCalls;
  // Runs after the count is raised, so the callback already sees its own call.
  if (m.onArrowCursor) m.onArrowCursor();
}

}  // namespace plat
