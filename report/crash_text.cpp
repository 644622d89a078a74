// The crash report's text, from plain values.
#include <cctype>
#include <cstdio>

#include "report/crash_report.h"
#include "report/errors.h"

namespace {

// Turns plain crash and version values into the text of the report, without asking the system for
// anything. crashReportText appends the sections in a fixed order and takes the finished call
// stack from its facts. callStackText produces that stack beforehand, reading memory and symbols
// through the function pointers it is given. osVersionName separately turns version numbers into a
// product name. Lines end in CR LF, and some pieces carry the line break in front instead, so
// their order matters.
struct Description {
  std::uint32_t code;
  const char* text;
};

// Searched from the front by code, so the order of the entries has no meaning as long as each code
// appears once.
constexpr Description kDescriptions[] = {
    {0xC0000005u, "Illegal memory access."},
    {0xC000008Cu, "Array element is out of bounds."},
    {0x80000002u, "Misaligned memory access."},
    {0xC000008Du, "One of the operands in a floating-point operation is denormal (too small to represent)."},
    {0xC000008Eu, "Floating-point division by zero."},
    {0xC000008Fu, "Floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090u, "Invalid floating point operation."},
    {0xC0000091u, "The exponent of a floating-point operation is greater than the magnitude allowed by the "
                  "corresponding type."},
    {0xC0000092u, "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093u, "The exponent of a floating-point operation is less than the magnitude allowed by the "
                  "corresponding type."},
    {0xC000001Du, "Invalid instruction executed."},
    {0xC0000006u, "Failed to load page into physical memory."},
    {0xC0000094u, "Integer divide by zero."},
    {0xC0000095u, "Integer overflow."},
    {0xC0000026u, "An exception handler returned an invalid disposition."},
    {0xC0000096u, "Attempt to execute a privileged instruction."},
    {0xC00000FDu, "Stack overflow."},
    {0xC000013Au, "Ctrl+C pressed."},
    {0x80000001u, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
    {0xC0000017u, "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or heap "
                  "corruption."},
    {0xC015000Fu, "The activation context being deactivated is not the most recently activated one."},
};

// Printed after the program's name in the report.
constexpr const char* kEditionLabel = "20.0";

// Register labels, right-aligned in five columns; flags come first without indent.
constexpr const char* kRegisterLines[16] = {
    "\r\nFlags: %08X", "\r\n  EAX: %08X", "\r\n  EBX: %08X", "\r\n  ECX: %08X", "\r\n  EDX: %08X", "\r\n  EDI: %08X",
    "\r\n  ESI: %08X", "\r\n  EIP: %08X", "\r\n  EBP: %08X", "\r\n  ESP: %08X", "\r\n   CS: %08X", "\r\n   DS: %08X",
    "\r\n   ES: %08X", "\r\n   FS: %08X", "\r\n   GS: %08X", "\r\n   SS: %08X",
};

// The end is computed in 64 bits because a module may reach the top of the address space: base
// 0xFFFF0000 with size 0x10000 ends at 0x100000000, which would wrap to 0 in 32 bits and match
// nothing.
bool contains(const ProcessModule& module, std::uint32_t address) {
  return module.size != 0 && address >= module.base &&
         static_cast<std::uint64_t>(address) < static_cast<std::uint64_t>(module.base) + module.size;
}

// The last byte that belongs to the module: base 0x00400000 with size 0x1000 gives 0x00400FFF. A
// size of 0 gives the address before the base.
std::uint32_t lastAddress(const ProcessModule& module) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(module.base) + module.size - 1);
}

// `format` must take exactly two unsigned values and fit the 64-byte buffer. The string is
// appended separately, so a long module path is not cut.
void appendf(std::string& text, const char* format, std::uint32_t a, std::uint32_t b, const std::string& s) {
  char line[64];
  std::snprintf(line, sizeof line, format, static_cast<unsigned>(a), static_cast<unsigned>(b));
  text += line;
  text += s;
  text += "\r\n";
}

void appendHex(std::string& text, const char* format, std::uint32_t value) {
  char line[64];
  std::snprintf(line, sizeof line, format, static_cast<unsigned>(value));
  text += line;
}

}  // namespace

const char* exceptionDescription(std::uint32_t code) {
  for (const Description& d : kDescriptions)
    if (d.code == code) return d.text;
  // An empty string rather than null, so the caller can append the result unchecked.
  return "";
}

void crashReportText(const CrashRecord& record, const CrashFacts& facts, std::string& text) {
  text += "Description: ";
  text += exceptionDescription(record.code);
  text += "\r\nProduct: ";
  text += setupCaption;
  text += ' ';
  text += kEditionLabel;
  text += "\r\n";
  // An address outside all modules, such as a jump through a bad pointer, simply leaves this line
  // out.
  for (const ProcessModule& module : facts.modules)
    if (contains(module, record.address)) text += "Module: " + module.baseName + "\r\n";
  appendHex(text, "Exception code: %08X\r\n", record.code);
  appendHex(text, "Address: %08X\r\n", record.address);
  if (record.code == kAccessViolation) {
    text += record.write ? "Read/write: write" : "Read/write: read";
    appendHex(text, "\r\nMemory address: %08X\r\n", record.memoryAddress);
  }
  text += "Thread ID: " + std::to_string(facts.threadId) + "  Main Thread: " + std::to_string(facts.mainThreadId) +
          "\r\n";
  text += "OS: " + facts.osVersion + "\r\n";
  text += "IE: " + facts.ieVersion + "\r\n";
  text += "Language: " + facts.language + "\r\n";
  text += "\r\nCPU Registers:";
  // Each label starts with its own line break, so the last register line is still open afterwards.
  // The headings that follow begin with a break that closes it.
  for (int i = 0; i < 16; ++i) appendHex(text, kRegisterLines[i], record.registers[i]);
  if (!facts.modules.empty()) {
    text += "\r\n\r\nModules:\r\n";
    for (const ProcessModule& module : facts.modules) appendf(text, "%08X %08X ", module.base, lastAddress(module), module.path);
  }
  text += "\r\nCall Stack:\r\n";
  text += facts.callStack;
}

std::string callStackText(std::uint32_t ebp, std::uint32_t eip, const std::vector<ProcessModule>& modules,
                          SymbolLookup symbol, MemoryReader read) {
  std::string text;
  // The checks come before the frame is printed, so a misaligned `ebp` at the start yields an
  // empty text. The limit also ends a chain that loops back on itself.
  for (int frame = 0; frame < 128 && eip != 0 && ebp % 4 == 0; ++frame) {
    std::string where;
    for (const ProcessModule& module : modules) {
      if (!contains(module, eip)) continue;
      // toupper is undefined for negative values, which a plain char above 0x7F can be, hence the
      // cast to unsigned char.
      for (char c : module.baseName) where += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
    std::string name;
    if (symbol && symbol(eip, &name)) where += " " + name;
    // Written before the frame's memory is read, so the frame where the walk breaks off still
    // appears.
    appendf(text, "%08X %08X ", ebp, eip, where);
    std::uint32_t words[2];
    if (!read || !read(ebp, words, sizeof words)) break;
    // An x86 frame holds the caller's frame pointer at `ebp` and the return address 4 bytes above
    // it. If memory at 0x0012FF40 holds 0x0012FF80 and 0x00401234, the next line shows 0012FF80
    // 00401234.
    eip = words[1];
    ebp = words[0];
  }
  return text;
}

std::string osVersionName(const plat::OsVersion& v, bool serverR2) {
  constexpr std::uint32_t kWin32s = 0, kWin9x = 1, kWinNt = 2;
  constexpr std::uint8_t kWorkstation = 1;
  char name[64] = "";
  if (v.platformId == kWin32s) {
    std::snprintf(name, sizeof name, "%u.%u", v.major, v.minor);
  } else if (v.platformId == kWin9x) {
    // Minor versions up to 9 are 95, 10 to 89 are 98, and 90 upward are ME.
    if (v.major == 4)
      std::snprintf(name, sizeof name, "%s", v.minor <= 9 ? "95" : v.minor < 90 ? "98" : "ME");
    else
      std::snprintf(name, sizeof name, "9x %u.%u", v.major, v.minor);
  } else if (v.platformId == kWinNt) {
    bool workstation = v.productType == kWorkstation;
    // The bound on the minor version keeps the index within the three names below.
    if (v.major == 5 && v.minor <= 2) {
      const char* names[] = {"2000", "XP", serverR2 ? "Server 2003 R2" : "Server 2003"};
      std::snprintf(name, sizeof name, "%s", names[v.minor]);
    } else if (v.major == 6 && v.minor == 0) {
      std::snprintf(name, sizeof name, "%s", workstation ? "Vista" : "Server 2008");
    } else if (v.major == 6 && v.minor == 1) {
      std::snprintf(name, sizeof name, "%s", workstation ? "7" : "Server 2008 R2");
    } else {
      // Versions without a name of their own show their numbers: 6.2 becomes "NT 6.2".
      std::snprintf(name, sizeof name, "NT %u.%u", v.major, v.minor);
    }
  }
  std::string text = std::string("Windows ") + name;
  // Adds a separator only where the service pack text lacks one: "98" with " A " becomes "Windows
  // 98 A" once the trim below drops the trailing blank. An unknown platform leaves `name` empty
  // and ends as "Windows".
  if (!v.csdVersion.empty() && v.csdVersion[0] != ' ') text += ' ';
  text += v.csdVersion;
  std::size_t first = text.find_first_not_of(" \t\r\n");
  std::size_t last = text.find_last_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}
