// The fake machine's system, process, shell and message-box calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/ui.h"

using namespace plat;

namespace {

// Checks the simulated Windows machine through the same calls that product code makes. A test
// first arranges state through the fake:: functions (files, scripts, queued answers, failure
// rules), then calls the platform function, and finally compares its result, the last error and
// the calls the machine recorded. All of this goes through global state, so the order of the calls
// within a test matters, and the exact record counts need logs that are empty when the test
// starts. The FakeFailures group covers rules that make a chosen operation fail by name, subject
// and count.
TEST(FakeSystem, ExitProcessThrowsTheCode) {
  try {
    exitProcess(1);
    FAIL() << "exitProcess returned";
  } catch (const fake::ProcessExit& e) {
    EXPECT_EQ(e.code, 1u);
  }
}

TEST(FakeSystem, SleepAdvancesTheClockInstantly) {
  std::uint32_t start = getTickCount();
  FileTime before = fake::now();
  plat::sleep(250);
  EXPECT_EQ(getTickCount() - start, 250u);
  // File times count units of 100 nanoseconds, so 250 ms is 250 * 10,000 = 2,500,000 ticks. The
  // tick counter and the file time must move together.
  EXPECT_EQ(fake::now().ticks - before.ticks, 2500000u);
}

TEST(FakeSystem, EnvironmentExpansion) {
  ASSERT_TRUE(setEnvironmentVariable("Product", "Vorlune"));
  // Names match without regard to case, and an undefined name stays in the text with its percent
  // signs. A percent sign that opens no known name is copied and the scan goes on at the next
  // character: in "%%product%" the first sign is kept and the second opens the variable, which
  // gives "%Vorlune".
  const std::pair<const char*, const char*> cases[] = {
      {"%SystemRoot%\\System32", "C:\\Windows\\System32"},
      {"%PRODUCT% %product%", "Vorlune Vorlune"},
      {"%Undefined%\\x", "%Undefined%\\x"},
      {"100% sure", "100% sure"},
      {"%%product%", "%Vorlune"},
      {"50%%TEMP%", "50%C:\\Temp"},
  };
  for (auto& c : cases) EXPECT_EQ(expandEnvironmentStrings(c.first), c.second) << c.first;
  std::string value;
  EXPECT_FALSE(getEnvironmentVariable("Undefined", &value));
}

TEST(FakeSystem, ModuleImageAndVersion) {
  // The length is passed because the literal holds a zero byte; built from the pointer alone, the
  // string would end after three bytes.
  fake::setModuleImage(std::string("MZ\x90\x00", 4));
  EXPECT_EQ(getModuleBase()[0], 'M');
  EXPECT_EQ(getModuleFileName(), "C:\\Setup\\setup.exe");
  OsVersion v;
  ASSERT_TRUE(getVersionEx(&v));
  EXPECT_EQ(v.platformId, 2u);
  fake::machine().os.major = 5;
  ASSERT_TRUE(getVersionEx(&v));
  EXPECT_EQ(v.major, 5u);
  EXPECT_FALSE(isWow64Process());
  fake::machine().wow64 = true;
  EXPECT_TRUE(isWow64Process());
  // The wow64 flag is still true here, so the false result comes from the missing function alone.
  fake::setFunctionMissing("IsWow64Process");
  EXPECT_FALSE(isWow64Process());
}

TEST(FakeSystem, ProcessesAreRecordedAndScripted) {
  fake::putFile("C:\\App\\tool.exe", "");
  fake::ProcessScript script;
  // The match is a part of the command line and ignores case: "setupbat" finds
  // "C:\Temp\SETUPBAT.BAT".
  script.match = "setupbat";
  script.exitCode = 3;
  script.runMilliseconds = 1000;
  script.effect = [] { fake::putFile("C:\\App\\made-by-batch.txt", "x"); };
  fake::scriptProcess(script);

  ProcessInfo pi;
  ASSERT_TRUE(createProcess("", "cmd.exe /c \"C:\\Temp\\SETUPBAT.BAT\"", "C:\\Temp", 0, 0, &pi));
  // The effect has already happened when createProcess returns, although the process still counts
  // as running.
  EXPECT_TRUE(fake::exists("C:\\App\\made-by-batch.txt"));
  std::uint32_t code = 0;
  ASSERT_TRUE(getExitCodeProcess(pi.process, &code));
  // 259 is the code Windows reports for a process that has not ended; the scripted 3 appears only
  // after the wait has succeeded.
  EXPECT_EQ(code, 259u);  // still running
  // Only 400 of the 1000 ms run time are waited for, so this times out; the endless wait that
  // follows covers the rest.
  EXPECT_EQ(waitForSingleObject(pi.process, 400), kWaitTimeout);
  EXPECT_EQ(waitForSingleObject(pi.process, kInfinite), kWaitObject0);
  ASSERT_TRUE(getExitCodeProcess(pi.process, &code));
  EXPECT_EQ(code, 3u);
  closeHandle(pi.process);
  closeHandle(pi.thread);

  ASSERT_TRUE(createProcess("", "\"C:\\App\\tool.exe\" /q", "", -1, 0, &pi));
  // No script matches this command line, so the process has already ended and a wait of 0 ms
  // succeeds.
  EXPECT_EQ(waitForSingleObject(pi.process, 0), kWaitObject0);
  EXPECT_FALSE(createProcess("", "\"C:\\App\\none.exe\"", "", -1, 0, &pi));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
  EXPECT_FALSE(createProcess("", "cmd.exe", "C:\\NoFolder", -1, 0, &pi));
  // Refused starts are recorded too: two that worked plus two that failed make four.
  ASSERT_EQ(fake::processStarts().size(), 4u);
  EXPECT_EQ(fake::processStarts()[1].commandLine, "\"C:\\App\\tool.exe\" /q");
}

TEST(FakeSystem, LibraryCalls) {
  fake::putFile("C:\\App\\comp.dll", "");
  // Starting at -1 shows that the 0 checked below was written by the call.
  std::int32_t result = -1;
  ASSERT_TRUE(callLibraryFunction("C:\\App\\comp.dll", "DllRegisterServer", &result));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(callLibraryFunction("C:\\App\\missing.dll", "DllRegisterServer", &result));
  EXPECT_EQ(getLastError(), kErrorModNotFound);
  // The scripted value is what the library function returns. The call itself still succeeds, so
  // callers have to check both the return value and the result.
  fake::scriptLibraryCall("comp.dll", "DllUnregisterServer", static_cast<std::int32_t>(0x80004005));
  ASSERT_TRUE(callLibraryFunction("C:\\App\\comp.dll", "DllUnregisterServer", &result));
  EXPECT_EQ(result, static_cast<std::int32_t>(0x80004005));
  // The fourth argument makes the call itself fail with that error, as if the library lacked the
  // function; the same call succeeded above without a script.
  fake::scriptLibraryCall("comp.dll", "DllRegisterServer", 0, kErrorProcNotFound);
  EXPECT_FALSE(callLibraryFunction("C:\\App\\comp.dll", "DllRegisterServer", &result));
  EXPECT_EQ(getLastError(), kErrorProcNotFound);
  EXPECT_EQ(fake::libraryCalls().size(), 4u);
}

TEST(FakeSystem, ShellCalls) {
  std::string path;
  bool available = false;
  ASSERT_TRUE(shGetSpecialFolderPath(0x26, &path, false, &available));
  EXPECT_TRUE(available);
  EXPECT_EQ(path, "C:\\Program Files");
  EXPECT_FALSE(shGetSpecialFolderPath(0x3f, &path, false, &available));
  fake::setSpecialFolder(0x3f, "D:\\Odd");
  // With the function missing, a folder that was found before now fails as well, available turns
  // false and path is emptied.
  fake::setFunctionMissing("SHGetSpecialFolderPathA");
  EXPECT_FALSE(shGetSpecialFolderPath(0x26, &path, false, &available));
  EXPECT_FALSE(available);
  EXPECT_EQ(path, "");

  // ShellExecute reports success with a value above 32, so the default of 42 means started and the
  // scripted 5 below means failed.
  EXPECT_EQ(shellExecute(0, "open", "C:\\App\\readme.txt", "", "", 1), 42);
  fake::scriptShellExecute("setup2.exe", 5);
  EXPECT_EQ(shellExecute(0, "", "C:\\setup2.exe", "/x", "", 1), 5);
  // The script is chosen by the file, so another verb gets the same answer.
  EXPECT_EQ(shellExecute(0, "runas", "C:\\setup2.exe", "/x", "", 1), 5);
  ASSERT_EQ(fake::shellExecuteCalls().size(), 3u);
  EXPECT_EQ(fake::shellExecuteCalls()[2].verb, "runas");

  // Adding the file also creates its parent folders, which lets the delete below remove a whole
  // tree; the second delete fails because the folder is gone.
  fake::putFile("C:\\Bin\\a\\b.txt", "");
  EXPECT_EQ(shFileDelete("C:\\Bin", 0x454), 0);
  EXPECT_FALSE(fake::exists("C:\\Bin\\a\\b.txt"));
  EXPECT_NE(shFileDelete("C:\\Bin", 0x454), 0);
  shChangeNotify(0x08000000, 0, "", "");
  ASSERT_EQ(fake::shellNotifications().size(), 1u);
  EXPECT_EQ(fake::shellNotifications()[0].event, 0x08000000);
}

TEST(FakeSystem, MessageBoxesAnswerFromTheQueueThenTheFirstButton) {
  fake::answerMessageBoxes({kIdNo});
  EXPECT_EQ(messageBox(0, "Continue?", "Setup", kMbYesNo | kMbIconQuestion), kIdNo);
  // The queue held one answer and is now empty, so the box gives its first button: Yes here, OK
  // for the next one and Retry (4) for style 0x5.
  EXPECT_EQ(messageBox(0, "Again?", "Setup", kMbYesNo), kIdYes);
  EXPECT_EQ(messageBox(0, "Done", "Setup", kMbOk), kIdOk);
  EXPECT_EQ(messageBox(0, "Retry?", "Setup", 0x5), 4);
  ASSERT_EQ(fake::messageBoxes().size(), 4u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "Continue?");
  EXPECT_EQ(fake::messageBoxes()[0].caption, "Setup");
  EXPECT_EQ(fake::messageBoxes()[0].style, kMbYesNo | kMbIconQuestion);
  // A default answer replaces the first-button rule; without it this box would return OK.
  fake::machine().defaultAnswer = kIdCancel;
  EXPECT_EQ(messageBox(0, "x", "y", kMbOkCancel), kIdCancel);
}

TEST(FakeSystem, SecurityCallsAreRecorded) {
  EXPECT_TRUE(isUserAdministrator());
  EXPECT_TRUE(adjustPrivilege("SeShutdownPrivilege", true));
  EXPECT_TRUE(exitWindowsEx(0x12, 0));
  EXPECT_TRUE(grantFolderAccess("C:\\Program Files", 1));
  EXPECT_FALSE(grantFolderAccess("C:\\Nowhere", 1));
  // The refused grant is listed like the successful one, while the administrator query leaves no
  // entry.
  EXPECT_EQ(fake::systemCalls(),
            (std::vector<std::string>{"adjustPrivilege SeShutdownPrivilege on", "exitWindowsEx 0x12",
                                      "grantFolderAccess C:\\Program Files 1", "grantFolderAccess C:\\Nowhere 1"}));
}

TEST(FakeFailures, InjectedFailuresMatchOperationSubjectAndCount) {
  // The rule applies to subjects containing "locked" in any case and is used up after two hits.
  // The call for other.txt does not match and so does not count as one.
  fake::failOn("createFile", "locked", kErrorSharingViolation, 2);
  Handle h = createFile("C:\\Temp\\Locked.txt", kGenericWrite, 0, kCreateAlways, kAttrNormal);
  EXPECT_EQ(h, kInvalidHandle);
  EXPECT_EQ(getLastError(), kErrorSharingViolation);
  h = createFile("C:\\Temp\\other.txt", kGenericWrite, 0, kCreateAlways, kAttrNormal);
  EXPECT_NE(h, kInvalidHandle);  // other names are not affected
  closeHandle(h);
  EXPECT_EQ(createFile("C:\\Temp\\locked.txt", kGenericWrite, 0, kCreateAlways, kAttrNormal), kInvalidHandle);
  h = createFile("C:\\Temp\\locked.txt", kGenericWrite, 0, kCreateAlways, kAttrNormal);
  EXPECT_NE(h, kInvalidHandle);  // the third try succeeds
  closeHandle(h);
}

TEST(FakeFailures, OperationLogKeepsCallsUntilCleared) {
  fake::clearOperationLog();
  EXPECT_EQ(getFileAttributes("C:\\Temp\\missing.txt"), kInvalidAttributes);
  ASSERT_FALSE(fake::operationLog().empty());
  EXPECT_EQ(fake::operationLog().back().subject, "C:\\Temp\\missing.txt");
  fake::clearOperationLog();
  EXPECT_TRUE(fake::operationLog().empty());
  EXPECT_EQ(getFileAttributes("C:\\Temp"), kAttrDirectory);  // the machine itself stays
}

TEST(FakeFailures, SkipLetsTheFirstCallsPass) {
  // The empty subject matches any file. The last two arguments are the number of failures, where
  // -1 means no limit, and the number of matching calls let through first.
  fake::failOn("writeFile", "", kErrorDiskFull, -1, 1);
  Handle h = createFile("C:\\Temp\\w.bin", kGenericWrite, 0, kCreateAlways, kAttrNormal);
  std::uint32_t n = 0;
  EXPECT_TRUE(writeFile(h, "a", 1, &n));
  EXPECT_FALSE(writeFile(h, "b", 1, &n));
  EXPECT_EQ(getLastError(), kErrorDiskFull);
  EXPECT_FALSE(writeFile(h, "c", 1, &n));  // -1: every later call
  closeHandle(h);
  // The refused writes added nothing, so only the byte from the first call is in the file.
  EXPECT_EQ(fake::fileContent("C:\\Temp\\w.bin"), "a");
  fake::clearFailures();
}

TEST(FakeFailures, RegistryCallsReturnTheInjectedCode) {
  // For registry values the subject is the key path joined with the value name, so "Fine" under
  // the same key is not affected.
  fake::failOn("regSetValueEx", "Vorlune\\Broken", kErrorAccessDenied);
  KeyHandle k = 0;
  ASSERT_EQ(regCreateKeyEx(kHkeyLocalMachine, "Software\\Vorlune", kKeyAllAccess, &k, nullptr), 0);
  // Registry functions return the error code directly, so getLastError is not consulted here.
  EXPECT_EQ(regSetValueEx(k, "Broken", kRegSz, "x"), kErrorAccessDenied);
  EXPECT_EQ(regSetValueEx(k, "Fine", kRegSz, "x"), 0);
  regCloseKey(k);
  fake::failOn("regOpenKeyEx", "", kErrorFileNotFound, 1);
  EXPECT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software", kKeyRead, &k), kErrorFileNotFound);
  EXPECT_EQ(regOpenKeyEx(kHkeyLocalMachine, "Software", kKeyRead, &k), 0);
  regCloseKey(k);
}

// Pairs an operation name with a call that exercises it. The lambdas capture nothing, which is
// what lets them convert to a plain function pointer.
struct InjectCase {
  const char* operation;
  bool (*call)();
};

TEST(FakeFailures, NameCallsConsultInjection) {
  fake::putFile("C:\\f.txt", "x");
  const InjectCase cases[] = {
      {"deleteFile", [] { return deleteFile("C:\\f.txt"); }},
      {"moveFile", [] { return moveFile("C:\\f.txt", "C:\\g.txt"); }},
      {"moveFileEx", [] { return moveFileEx("C:\\f.txt", "C:\\g.txt", 0); }},
      {"copyFile", [] { return copyFile("C:\\f.txt", "C:\\g.txt", false); }},
      {"setFileAttributes", [] { return setFileAttributes("C:\\f.txt", kAttrNormal); }},
      {"createDirectory", [] { return createDirectory("C:\\f.dir"); }},
      {"getFileAttributes", [] { return getFileAttributes("C:\\f.txt") != kInvalidAttributes; }},
      {"findFirstFile",
       [] {
         FindData d;
         Handle h = findFirstFile("C:\\f.*", &d);
         if (h != kInvalidHandle) findClose(h);
         return h != kInvalidHandle;
       }},
  };
  for (const InjectCase& c : cases) {
    // "C:\f" is part of each subject used above: f.txt, f.dir and the pattern f.*. Each rule fails
    // once, so none is left over for the next case, and error 1234 can be traced back to the rule.
    fake::failOn(c.operation, "C:\\f", 1234, 1);
    EXPECT_FALSE(c.call()) << c.operation;
    EXPECT_EQ(getLastError(), 1234u) << c.operation;
  }
  // The file survives the failed delete and moves, so an injected failure must take effect before
  // the operation changes anything.
  EXPECT_TRUE(fake::exists("C:\\f.txt"));
}

}  // namespace
