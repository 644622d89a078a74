// The crash report: its text from a record, the call-stack walk, the module
// list, the system name, and the filter that decides when to report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/fake/fake_crash.h"
#include "report/crash_report.h"
#include "report/errors.h"
#include "report/install_log.h"
#include "run/set_options.h"
#include "sg_core/checked_index.h"
#include "tests/unit/fake_process.h"

namespace {

using fake_process::exitCodeOf;

// The two names serve different parts of the report: the module list prints the full path, while
// the "Module:" line and the call stack use the base name.
ProcessModule module(const char* path, const char* name, std::uint32_t base, std::uint32_t size) {
  return ProcessModule{path, name, base, size};
}

CrashRecord accessViolation(std::uint32_t address, std::uint8_t write, std::uint32_t memory) {
  CrashRecord r;
  r.code = kAccessViolation;
  r.address = address;
  r.write = write;
  r.memoryAddress = memory;
  // Slot i holds 0x100 * (i + 1), so a printed value tells which slot it came from: Flags shows
  // 100 from slot 0 and SS shows 1000 from slot 15. A register printed from the wrong slot makes
  // the full-report test fail. Tests that walk the stack must replace these values.
  for (int i = 0; i < 16; ++i) r.registers[i] = 0x100u * (i + 1);
  return r;
}

TEST(CrashReportText, FullReportForAnAccessViolation) {
  CrashFacts facts;
  facts.modules = {module("C:\\Setup\\setup.exe", "setup.exe", 0x00400000, 0x10000),
                   module("C:\\Windows\\system32\\KERNEL32.dll", "KERNEL32.dll", 0x7B000000, 0x2000)};
  facts.threadId = 36;
  facts.mainThreadId = 32;
  facts.osVersion = "Windows XP Service Pack 3";
  facts.ieVersion = "8.0.6001.18702";
  facts.language = "English (United States)";
  // The call stack arrives as finished text and is copied under its heading unchanged;
  // crashReportText does no walking itself.
  facts.callStack = "0012FF70 00401234 SETUP.EXE\r\n";
  // Starts with text already in the buffer to prove that the report is appended and does not
  // replace what was collected before.
  std::string text = "before\r\n";
  // The fault address 00401234 lies in setup.exe, which covers 00400000 up to but not including
  // 00410000. The module list prints the last address inside, hence 0040FFFF.
  crashReportText(accessViolation(0x00401234, 0, 0), facts, text);
  EXPECT_EQ(text,
            "before\r\n"
            "Description: Illegal memory access.\r\n"
            "Product: Vorlune Setup 20.0\r\n"
            "Module: setup.exe\r\n"
            "Exception code: C0000005\r\n"
            "Address: 00401234\r\n"
            "Read/write: read\r\n"
            "Memory address: 00000000\r\n"
            "Thread ID: 36  Main Thread: 32\r\n"
            "OS: Windows XP Service Pack 3\r\n"
            "IE: 8.0.6001.18702\r\n"
            "Language: English (United States)\r\n"
            "\r\nCPU Registers:"
            "\r\nFlags: 00000100\r\n  EAX: 00000200\r\n  EBX: 00000300\r\n  ECX: 00000400\r\n  EDX: 00000500"
            "\r\n  EDI: 00000600\r\n  ESI: 00000700\r\n  EIP: 00000800\r\n  EBP: 00000900\r\n  ESP: 00000A00"
            "\r\n   CS: 00000B00\r\n   DS: 00000C00\r\n   ES: 00000D00\r\n   FS: 00000E00\r\n   GS: 00000F00"
            "\r\n   SS: 00001000"
            "\r\n\r\nModules:\r\n"
            "00400000 0040FFFF C:\\Setup\\setup.exe\r\n"
            "7B000000 7B001FFF C:\\Windows\\system32\\KERNEL32.dll\r\n"
            "\r\nCall Stack:\r\n"
            "0012FF70 00401234 SETUP.EXE\r\n");
}

TEST(CrashReportText, LinesThatDependOnTheRecord) {
  // Access violations alone carry the read/write and memory address lines. A code without a known
  // text keeps its "Description:" label with nothing after it, so the following lines stay in
  // place.
  struct Case {
    CrashRecord record;
    const char* present;
    const char* absent;
  } cases[] = {
      {accessViolation(1, 1, 0xDEADBEEF), "Read/write: write\r\nMemory address: DEADBEEF\r\n", "Read/write: read"},
      {[] { CrashRecord r; r.code = 0xC0000094u; return r; }(), "Description: Integer divide by zero.\r\n",
       "Read/write"},
      {[] { CrashRecord r; r.code = 0x12345678u; return r; }(), "Description: \r\nProduct: ", "Read/write"},
      {[] { CrashRecord r; r.code = 0xC00000FDu; return r; }(), "Exception code: C00000FD\r\n", "Memory address"},
  };
  for (const Case& c : cases) {
    std::string text;
    crashReportText(c.record, CrashFacts(), text);
    EXPECT_NE(text.find(c.present), std::string::npos) << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
    // Without modules there is no module section at all.
    EXPECT_EQ(text.find("Modules:"), std::string::npos);
    // "   SS: " has 7 characters and the value 8 digits, so 15 characters on the register block
    // ends. The call stack heading must start right there, which proves that nothing is written in
    // between.
    EXPECT_EQ(text.find("   SS: ") + 15, text.find("\r\nCall Stack:\r\n"));
  }
}

TEST(CrashReportText, FaultModuleLinesFollowModuleRanges) {
  CrashFacts facts;
  // A module covers its base up to base + size, the end not included: 0x1FFF still belongs to
  // a.dll and 0x2000 already to b.dll. zero.dll has size 0 and so covers no address; it must not
  // appear in any case.
  facts.modules = {module("a", "a.dll", 0x1000, 0x1000), module("b", "b.dll", 0x2000, 0x1000),
                   module("z", "zero.dll", 0x1800, 0)};
  struct Case {
    std::uint32_t address;
    const char* lines;
  } cases[] = {{0x1000, "Module: a.dll\r\n"}, {0x1FFF, "Module: a.dll\r\n"}, {0x2000, "Module: b.dll\r\n"},
               {0x3000, ""}, {0x0FFF, ""}};
  for (const Case& c : cases) {
    CrashRecord r;
    r.code = 0xC0000096u;
    r.address = c.address;
    std::string text;
    crashReportText(r, facts, text);
    // Skips the product line, whose end is 20 characters long with its line break. What remains
    // before "Exception code:" is the module line, or nothing at all when the address is outside
    // all modules.
    std::size_t from = text.find("Vorlune Setup 20.0\r\n") + 20;
    std::size_t to = text.find("Exception code:");
    EXPECT_EQ(text.substr(from, to - from), c.lines) << std::hex << c.address;
  }
}

TEST(CrashReportText, DescriptionTable) {
  struct Case {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {0xC0000005u, "Illegal memory access."},
      {0xC000008Cu, "Array element is out of bounds."},
      {0x80000002u, "Misaligned memory access."},
      {0xC000008Eu, "Floating-point division by zero."},
      {0xC0000090u, "Invalid floating point operation."},
      {0xC000001Du, "Invalid instruction executed."},
      {0xC0000095u, "Integer overflow."},
      {0xC000013Au, "Ctrl+C pressed."},
      {0x80000001u, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
      {0xC015000Fu, "The activation context being deactivated is not the most recently activated one."},
      {0x80000003u, ""},
      {0u, ""},
  };
  // Compares the characters, not the pointers, and fails on a null pointer. An unlisted code must
  // therefore give an empty string, not null.
  for (const Case& c : cases) EXPECT_STREQ(exceptionDescription(c.code), c.text) << std::hex << c.code;
}

// --- Call stack over fake memory --------------------------------------------

class CallStack : public ::testing::Test {
 protected:
  // Memory words put by one test would otherwise still be readable in the next, and the
  // unreadable-frame test depends on address 0x12FF00 holding nothing.
  void SetUp() override { fake::resetCrash(); }
  // The names are in lower case on purpose: the call stack prints them in capitals, unlike the
  // module list and the "Module:" line.
  std::vector<ProcessModule> modules = {module("C:\\Setup\\setup.exe", "setup.exe", 0x400000, 0x10000),
                                        module("C:\\w\\ntdll.dll", "ntdll.dll", 0x7BC00000, 0x100000)};
};

TEST_F(CallStack, FollowsFramePointersUntilAZeroAddress) {
  // Each pair is a stack frame: the saved frame pointer of the caller, then the return address.
  // The walk prints the current frame with its code address, then takes both values for the next
  // line from this pair. So 0x12FF00 is printed with the starting address 0x401000, and 0x12FF40
  // with 0x7BC01000.
  fake::putMemoryWords(0x12FF00, {0x12FF40, 0x7BC01000});
  fake::putMemoryWords(0x12FF40, {0x12FF80, 0x00999999});
  // The zero return address ends the walk after this frame's own line. Its address 0x00999999 came
  // from the frame before and lies in no module, so that line ends in a blank without a name.
  fake::putMemoryWords(0x12FF80, {0x0, 0x0});
  std::string text = callStackText(0x12FF00, 0x401000, modules, nullptr, plat::readProcessMemory);
  EXPECT_EQ(text,
            "0012FF00 00401000 SETUP.EXE\r\n"
            "0012FF40 7BC01000 NTDLL.DLL\r\n"
            "0012FF80 00999999 \r\n");
}

TEST_F(CallStack, EndsAtAnUnalignedFramePointerWithoutALineForIt) {
  // 0x12FF42 is not a multiple of 4 and cannot be a frame. The first frame is already printed by
  // then; the walk stops before writing a line for the bad one.
  fake::putMemoryWords(0x12FF00, {0x12FF42, 0x401010});
  std::string text = callStackText(0x12FF00, 0x401000, modules, nullptr, plat::readProcessMemory);
  EXPECT_EQ(text, "0012FF00 00401000 SETUP.EXE\r\n");
  // The alignment test applies to the starting pointer as well, so a bad one gives no text at all.
  EXPECT_EQ(callStackText(0x12FF02, 0x401000, modules, nullptr, plat::readProcessMemory), "");
}

TEST_F(CallStack, EndsAfterTheFrameWhoseMemoryCannotBeRead) {
  // No memory was put at 0x12FF00. The line is written before the frame is read, so the place of
  // the crash is reported even when the stack itself is unreadable.
  std::string text = callStackText(0x12FF00, 0x401000, modules, nullptr, plat::readProcessMemory);
  EXPECT_EQ(text, "0012FF00 00401000 SETUP.EXE\r\n");
  // A zero code address stops the walk before its first line, even though the frame pointer is
  // aligned.
  EXPECT_EQ(callStackText(0x12FF00, 0, modules, nullptr, plat::readProcessMemory), "");
}

TEST_F(CallStack, StopsAfter128Frames) {
  // Every step leads back to the same aligned frame with a valid code address, so none of the
  // other stop conditions applies. Without the limit of 128 the walk would not end.
  fake::putMemoryWords(0x12FF00, {0x12FF00, 0x401000});  // a frame that points at itself
  std::string text = callStackText(0x12FF00, 0x401000, modules, nullptr, plat::readProcessMemory);
  std::size_t lines = 0;
  // Counts line ends; moving on by 2 steps over the pair just found.
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 128u);
}

TEST_F(CallStack, AddsSymbolNamesWhenAvailable) {
  fake::crashMachine().symbolsAvailable = true;
  fake::crashMachine().symbols[0x401000] = "runInstallation";
  fake::putMemoryWords(0x12FF00, {0x12FF40, 0x00500000});
  // Passing a symbol function adds the name after the module, whereas the other tests pass null
  // and get none. 0x00500000 lies past the end of setup.exe at 0x410000 and has no symbol, so its
  // line carries neither.
  std::string text = callStackText(0x12FF00, 0x401000, modules, plat::symbolFromAddress, plat::readProcessMemory);
  EXPECT_EQ(text, "0012FF00 00401000 SETUP.EXE runInstallation\r\n0012FF40 00500000 \r\n");
}

// --- System facts -----------------------------------------------------------

plat::OsVersion version(std::uint32_t platformId, std::uint32_t major, std::uint32_t minor,
                        std::uint8_t productType = 1, const char* sp = "") {
  plat::OsVersion v;
  v.platformId = platformId;
  v.major = major;
  v.minor = minor;
  v.productType = productType;
  v.csdVersion = sp;
  return v;
}

TEST(OsVersionName, EverySystemFamily) {
  // The platform id picks the family first, then the version numbers pick the name. In family 1,
  // minor versions below 10 are 95, 10 to 89 are 98 and 90 is ME. Numbers without a name fall back
  // to the family and the plain version. The service pack follows after a single blank, whatever
  // blanks surround it in the input.
  struct Case {
    plat::OsVersion v;
    // This flag adds "R2" to the 5.2 server name, ahead of the service pack. For 6.1 the "R2" is
    // there with the flag off, because the version and the product type already decide it.
    bool r2;
    const char* name;
  } cases[] = {
      {version(0, 1, 30), false, "Windows 1.30"},
      {version(1, 4, 0, 0, " A"), false, "Windows 95 A"},
      {version(1, 4, 9), false, "Windows 95"},
      {version(1, 4, 10, 0, "A"), false, "Windows 98 A"},
      {version(1, 4, 89), false, "Windows 98"},
      {version(1, 4, 90), false, "Windows ME"},
      {version(1, 5, 1), false, "Windows 9x 5.1"},
      {version(2, 5, 0, 1, "Service Pack 4"), false, "Windows 2000 Service Pack 4"},
      {version(2, 5, 1, 1, "Service Pack 3"), false, "Windows XP Service Pack 3"},
      {version(2, 5, 2, 3), false, "Windows Server 2003"},
      {version(2, 5, 2, 3, "Service Pack 2"), true, "Windows Server 2003 R2 Service Pack 2"},
      {version(2, 5, 3), false, "Windows NT 5.3"},
      {version(2, 6, 0, 1), false, "Windows Vista"},
      {version(2, 6, 0, 3), false, "Windows Server 2008"},
      {version(2, 6, 1, 1, "Service Pack 1"), false, "Windows 7 Service Pack 1"},
      {version(2, 6, 1, 2), false, "Windows Server 2008 R2"},
      {version(2, 6, 2, 1), false, "Windows NT 6.2"},
      {version(2, 10, 0, 1), false, "Windows NT 10.0"},
      {version(2, 4, 0, 1, "Service Pack 6  "), false, "Windows NT 4.0 Service Pack 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(osVersionName(c.v, c.r2), c.name);
}

class CrashSystem : public ::testing::Test {
 protected:
  // The crash state of the fakes is kept apart from the files, registry and message boxes, so each
  // needs its own reset.
  void SetUp() override {
    fake::reset();
    fake::resetCrash();
  }
};

TEST_F(CrashSystem, ModulesComeFromToolHelpElseProcessStatus) {
  plat::ModuleEntry a{"C:\\a.exe", "a.exe", 0x400000, 0x1000};
  plat::ModuleEntry b{"C:\\b.dll", "b.dll", 0x10000000, 0x2000};
  // Tool help comes first and wins if it yields at least one module; the two lists are not merged,
  // as the first case shows with both on offer. An empty or unavailable tool help falls back to
  // process status, and with neither the list is empty.
  struct Case {
    bool toolhelp;
    std::vector<plat::ModuleEntry> fromToolhelp;
    bool psapi;
    const char* first;
    std::size_t count;
  } cases[] = {
      {true, {a}, true, "a.exe", 1},
      {true, {}, true, "b.dll", 1},
      {false, {a}, true, "b.dll", 1},
      {false, {}, false, "", 0},
  };
  for (const Case& c : cases) {
    // Clears the machine settings of the previous case before this case's are put in.
    fake::resetCrash();
    fake::crashMachine().toolhelpAvailable = c.toolhelp;
    fake::crashMachine().toolhelpModules = c.fromToolhelp;
    fake::crashMachine().psapiAvailable = c.psapi;
    fake::crashMachine().psapiModules = {b};
    std::vector<ProcessModule> found = listModules();
    ASSERT_EQ(found.size(), c.count);
    // The last case expects no modules, so there is no first element to look at.
    if (c.count) {
      EXPECT_EQ(found[0].baseName, c.first);
    }
  }
}

TEST_F(CrashSystem, BuildCrashReportGathersTheFacts) {
  // Given with the higher base first, so the sorted module list expected below cannot come about
  // by chance.
  fake::crashMachine().toolhelpModules = {{"C:\\W\\ntdll.dll", "ntdll.dll", 0x7BC00000, 0x1000},
                                          {"C:\\Setup\\setup.exe", "setup.exe", 0x400000, 0x1000}};
  fake::crashMachine().threadId = 77;
  fake::crashMachine().languageName = "Deutsch (Deutschland)";
  // The version is stored with its terminating zero, as registry text is. The zero must not reach
  // the report, where the line break follows the last digit directly.
  fake::regPutString("HKLM\\SOFTWARE\\Microsoft\\Internet Explorer", "Version", std::string("9.11.19041.0") + '\0');
  // A pair of zeros ends the walk after one frame, which keeps the expected call stack to a single
  // line.
  fake::putMemoryWords(0x12FF00, {0, 0});
  CrashRecord record = accessViolation(0x400010, 0, 0);
  // The walk starts from the frame pointer and instruction pointer among the registers, so the
  // helper's filler values are replaced with a frame that exists in the fake memory.
  record.registers[kRegEbp] = 0x12FF00;
  record.registers[kRegEip] = 0x400010;
  std::string text;
  buildCrashReport(record, text);
  EXPECT_NE(text.find("Module: setup.exe\r\n"), std::string::npos);
  EXPECT_NE(text.find("Thread ID: 77  Main Thread: "), std::string::npos);
  EXPECT_NE(text.find("OS: Windows NT 10.0\r\n"), std::string::npos);
  EXPECT_NE(text.find("IE: 9.11.19041.0\r\nLanguage: Deutsch (Deutschland)\r\n"), std::string::npos);
  // Sorted by base address.
  EXPECT_NE(text.find("Modules:\r\n00400000 00400FFF C:\\Setup\\setup.exe\r\n7BC00000 7BC00FFF C:\\W\\ntdll.dll\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nCall Stack:\r\n0012FF00 00400010 SETUP.EXE\r\n"), std::string::npos);
  // Symbols are set up once for the whole report, not again for every frame.
  EXPECT_EQ(fake::crashMachine().symbolInitializations, 1);
}

TEST_F(CrashSystem, MissingInternetExplorerGivesAnEmptyLine) {
  // Without the key there is no version to read. The report keeps the "IE:" label with an empty
  // value, and the language line still follows.
  fake::regRemoveKey("HKLM\\SOFTWARE\\Microsoft\\Internet Explorer");
  std::string text;
  buildCrashReport(CrashRecord(), text);
  EXPECT_NE(text.find("\r\nIE: \r\nLanguage: "), std::string::npos);
}

// --- The filter ---------------------------------------------------------------

int callbackRuns = 0;
CrashRecord lastRecord;
// Keeps a copy of the record, so a test can look at what the filter made of the exception after
// the call has returned. The run count is shared by the filter tests, which is why each sets it to
// 0 first.
int recordingCallback(const CrashRecord& record) {
  ++callbackRuns;
  lastRecord = record;
  // 7 has no meaning of its own; it shows that the filter hands the callback's result on to its
  // caller.
  return 7;
}

// Both parameter slots are filled whatever count says. That lets a test prove that the filter goes
// by the count and does not read a slot beyond it.
plat::ExceptionData exception(std::uint32_t code, std::uint32_t count = 0, std::uint32_t p0 = 0, std::uint32_t p1 = 0) {
  plat::ExceptionData d;
  d.code = code;
  d.address = 0x401234;
  d.parameterCount = count;
  d.parameters[0] = p0;
  d.parameters[1] = p1;
  d.registers[kRegEip] = 0x401234;
  return d;
}

TEST_F(CrashSystem, FilterIsInstalledAndReportsFaults) {
  callbackRuns = 0;
  installCrashHook(recordingCallback);
  ASSERT_EQ(fake::crashMachine().filter, &crashFilter);

  // For an access violation the first parameter tells reading (0) from writing (1), and the second
  // is the memory address that was touched.
  plat::ExceptionData read = exception(kAccessViolation, 2, 0, 0);
  EXPECT_EQ(fake::crashMachine().filter(&read), 7);
  EXPECT_EQ(lastRecord.write, 0);
  EXPECT_EQ(lastRecord.memoryAddress, 0u);
  EXPECT_EQ(lastRecord.address, 0x401234u);
  EXPECT_EQ(lastRecord.registers[kRegEip], 0x401234u);

  plat::ExceptionData write = exception(kAccessViolation, 2, 1, 0xABCD0000);
  crashFilter(&write);
  EXPECT_EQ(lastRecord.write, 1);
  EXPECT_EQ(lastRecord.memoryAddress, 0xABCD0000u);

  // With a count of 1 the write flag is valid but the address is not: the record must show 0
  // although the second slot holds 0xABCD0000.
  plat::ExceptionData oneParameter = exception(kAccessViolation, 1, 1, 0xABCD0000);
  crashFilter(&oneParameter);
  EXPECT_EQ(lastRecord.write, 1);
  EXPECT_EQ(lastRecord.memoryAddress, 0u);

  // Parameters of other exceptions mean something else.
  plat::ExceptionData divide = exception(0xC0000094u, 2, 1, 0xABCD0000);
  crashFilter(&divide);
  EXPECT_EQ(lastRecord.write, 0);
  EXPECT_EQ(lastRecord.memoryAddress, 0u);
  // Four exceptions went in and each reached the callback once, the first through the installed
  // pointer and the others by direct calls.
  EXPECT_EQ(callbackRuns, 4);
}

TEST_F(CrashSystem, FilterIgnoresDebugAndLanguageExceptions) {
  callbackRuns = 0;
  installCrashHook(recordingCallback);
  // These codes are passed on to the system without a report, so the callback must not run for
  // them.
  for (std::uint32_t code : {0x80000003u, 0x80000004u, 0xC0000025u, 0xE06D7363u}) {
    plat::ExceptionData d = exception(code);
    EXPECT_EQ(crashFilter(&d), plat::kExceptionContinueSearch) << std::hex << code;
  }
  // A null pointer is answered in the same way instead of being read.
  EXPECT_EQ(crashFilter(nullptr), plat::kExceptionContinueSearch);
  EXPECT_EQ(callbackRuns, 0);
}

int nestedResult = -1;
int crashingCallback(const CrashRecord&) {
  ++callbackRuns;
  plat::ExceptionData again = exception(kAccessViolation);
  // Enters the filter again while the outer call is still inside the callback. The inner call must
  // return at once without running the callback; otherwise each fault would raise the next and the
  // calls would nest without end.
  nestedResult = crashFilter(&again);
  return 3;
}

TEST_F(CrashSystem, AFaultInsideTheCallbackGoesToTheSystem) {
  callbackRuns = 0;
  installCrashHook(crashingCallback);
  plat::ExceptionData d = exception(kAccessViolation);
  EXPECT_EQ(crashFilter(&d), 3);
  EXPECT_EQ(callbackRuns, 1);
  EXPECT_EQ(nestedResult, plat::kExceptionContinueSearch);
  // The flag is cleared afterwards: the next fault is reported again.
  EXPECT_EQ(crashFilter(&d), 3);
  EXPECT_EQ(callbackRuns, 2);
}

// An installation of a product with uninstall support under way: its
// folder is there and its log has begun.
void installingDemo() {
  // These are globals of the program, not part of the fakes, so they are set back here by hand
  // before the demo values go in.
  settings = Settings();
  commandLineOptions = CommandLineOptions();
  installDir = "C:\\Program Files\\Demo";
  productName = "Demo";
  settings.UninstallSubdir = "uninst";
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  fake::makeFolder("C:\\Program Files\\Demo\\uninst");
  logText = "Copied a\r\n";
}

TEST_F(CrashSystem, InstallationHookWritesTheReportIntoTheLog) {
  installingDemo();
  // Errors collected earlier belong in the log too. The expected order is the log text, then these
  // errors, then the crash report.
  errorText = "Earlier problem\r\n\r\n";
  CrashRecord record = accessViolation(0x401000, 0, 0);
  // Replaces the helper's filler of 0x900 in this slot, which is not the address of a real frame.
  record.registers[kRegEbp] = 0;
  // The hook writes its report and then lets the system go on with the crash in its usual way. It
  // shows no box of its own.
  EXPECT_EQ(installationCrashHook(record), plat::kExceptionContinueSearch);
  EXPECT_TRUE(fake::messageBoxes().empty());
  std::string log = fake::fileContent("C:\\Program Files\\Demo\\uninst\\Install.LOG");
  EXPECT_NE(log.find("Install type: New\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nCopied a\r\nEarlier problem\r\n\r\n\r\nINSTALLER CRASHED!\r\nDescription: Illegal memory access.\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(errorText.find("INSTALLER CRASHED!"), std::string::npos);
  // Both texts are globals that outlive the fixture, so they are emptied here to keep this report
  // out of later tests.
  logText.clear();
  errorText.clear();
}

// --- What an installation does with crashes and internal faults ---------------

const char* const kFaultLog = "C:\\Program Files\\Demo\\uninst\\Install.LOG";

class InstallationFaults : public CrashSystem {
 protected:
  // The order matters: the base class wipes the fakes, so the demo folder and the fault hooks must
  // come after it. installingDemo does not touch errorText, hence the separate clearing.
  void SetUp() override {
    CrashSystem::SetUp();
    installingDemo();
    errorText.clear();
    reportInstallationFaults();
  }
  void TearDown() override {
    // The hook is global and would still be in place for tests that raise internal faults without
    // an installation.
    setInternalFaultHook(nullptr);
    logText.clear();
    errorText.clear();
  }
};

TEST_F(InstallationFaults, ACrashBeforeTheFolderIsKnownWritesNoFile) {
  installDir.clear();
  settings.UninstallSubdir.clear();  // the bare name would land in the current folder
  // A listing of the whole tree is compared, so a file written anywhere would be noticed, not just
  // one at the usual log path.
  const std::string before = fake::listTree();
  CrashRecord record = accessViolation(0x401000, 0, 0);
  record.registers[kRegEbp] = 0;
  EXPECT_EQ(installationCrashHook(record), plat::kExceptionContinueSearch);
  EXPECT_EQ(fake::listTree(), before);  // nothing in the current folder either
  EXPECT_TRUE(fake::messageBoxes().empty());
  // The report is not lost without a file: it is still added to the collected errors.
  EXPECT_NE(errorText.find("\r\nINSTALLER CRASHED!\r\nDescription: Illegal memory access.\r\n"), std::string::npos);
}

TEST_F(InstallationFaults, InternalFaultsLeaveTheirReportInTheLogBeforeTheBox) {
  // Static, so that the lambda below can set it without a capture.
  static bool logBeforeBox = false;
  struct Case {
    // A plain function pointer, which the lambdas fit because they capture nothing.
    void (*raise)();
    const char* text;
  } cases[] = {
      {[] { internalError("stdlib", 33); }, "Internal Fatal Error\r\nModule: stdlib\r\nLine: 33"},
      {[] { indexFault("FileRecord", 7, 7); }, "Vector<FileRecord>[7]\r\nmax_index = 6"},
      {[] {
         std::vector<int> three(3);
         // Three items allow the indexes 0 to 2, so index 3 faults before anything is assigned.
         // The report gives the index used and the highest valid one, 2.
         itemAt(three, 3) = 1;
       },
       "Vector<int>[3]\r\nmax_index = 2"},
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, but every case needs a start of its own: no log file
    // yet, no boxes and no collected errors. Otherwise the log of the first case would satisfy the
    // check of the second.
    SetUp();
    ASSERT_EQ(fake::crashMachine().filter, &crashFilter);
    logBeforeBox = false;
    // The change to the arrow cursor serves as the sign that the box is about to appear, and the
    // log must exist by then. It is set after SetUp, which resets the crash machine.
    fake::crashMachine().onArrowCursor = [] { logBeforeBox = fake::exists(kFaultLog); };
    // Raising the fault ends the program; exitCodeOf catches that and returns the exit code, so
    // the loop can go on to its checks.
    EXPECT_EQ(exitCodeOf(c.raise), 1u) << c.text;
    EXPECT_TRUE(logBeforeBox) << c.text;
    ASSERT_EQ(fake::messageBoxes().size(), 1u) << c.text;
    EXPECT_EQ(fake::messageBoxes()[0].text, c.text);
    EXPECT_EQ(fake::messageBoxes()[0].caption, "FATAL ERROR - Vorlune Setup");
    const std::string log = fake::fileContent(kFaultLog);
    // A reverse search limited to position 0 can match at the very start only, so this tests that
    // the log begins with its heading.
    EXPECT_EQ(log.rfind("\r\nInstallation log for: Demo\r\n", 0), 0u) << log;
    EXPECT_NE(log.find("Install type: New\r\n"), std::string::npos) << log;
    // The log must end with the same text as the box, placed after the lines logged so far and the
    // crash heading.
    const std::string tail = std::string("\r\nCopied a\r\n\r\nINSTALLER CRASHED!\r\n") + c.text + "\r\n";
    // Stops the test if the log is shorter than the tail; the unsigned subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
  }
}

TEST_F(InstallationFaults, AnInternalFaultBeforeTheFolderIsKnownShowsOnlyTheBox) {
  installDir.clear();
  settings.UninstallSubdir.clear();  // the bare name would land in the current folder
  const std::string before = fake::listTree();
  // The fault still ends the program with code 1 and shows its box; without a known folder only
  // the writing of the log is left out.
  EXPECT_EQ(exitCodeOf([] { internalError("stdlib", 33); }), 1u);
  EXPECT_EQ(fake::listTree(), before);
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "Internal Fatal Error\r\nModule: stdlib\r\nLine: 33");
}

TEST_F(InstallationFaults, OtherFatalErrorsWriteNoLog) {
  // Both calls end the program with code 1 and show a box, like an internal fault, but neither
  // goes through the fault hook. So no log appears and nothing is added to the collected errors.
  EXPECT_EQ(exitCodeOf([] { reportCorrupt(61); }), 1u);
  EXPECT_EQ(exitCodeOf([] { fatal("Failed to create the installer's window."); }), 1u);
  EXPECT_FALSE(fake::exists(kFaultLog));
  EXPECT_EQ(fake::messageBoxes().size(), 2u);
  EXPECT_TRUE(errorText.empty());
}

}  // namespace
