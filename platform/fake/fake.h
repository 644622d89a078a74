// Control API of the in-memory Windows that the native unit tests run on.
//
// The fake backend implements every function of the platform layer over a
// small simulated machine. Tests prepare it with the functions below, run
// the code under test, and inspect what it left behind. Everything here is
// process-wide and single-threaded, like the installer itself.
//
// fake::reset() gives the standard machine (tests/unit resets it before
// every test):
//   - drive C: fixed, 100 GiB total, 50 GiB free, 4096-byte clusters
//     (8 sectors of 512 bytes); no other drive;
//   - folders C:\Windows, C:\Windows\System32, C:\Windows\Fonts, C:\Temp,
//     C:\Program Files, C:\Program Files\Common Files, C:\ProgramData,
//     C:\Setup, the user profile C:\Users\User with Desktop, Documents,
//     AppData\Roaming, AppData\Local and the Start Menu folders, and
//     C:\Users\Public\Desktop, C:\Users\Public\Documents;
//   - the empty file C:\Setup\setup.exe, which is the module file name; the
//     current folder is C:\Setup; the command line is "C:\Setup\setup.exe";
//     the temporary path is "C:\Temp\";
//   - Windows 10 (10.0.19045, NT platform, workstation), not WOW64, the
//     user is an administrator, computer "FAKEPC", user "User";
//   - environment: SystemRoot, windir, SystemDrive, TEMP, TMP, ProgramFiles,
//     CommonProgramFiles, ProgramData, ALLUSERSPROFILE, USERPROFILE,
//     APPDATA, LOCALAPPDATA, COMPUTERNAME, USERNAME, ComSpec, PATH;
//   - the registry with the five hives, HKEY_CLASSES_ROOT being the same
//     key as HKLM\SOFTWARE\Classes; the "Shell Folders" values of HKCU and
//     HKLM; HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion with
//     ProgramFilesDir and CommonFilesDir; the Session Manager key;
//   - the special-folder table (CSIDL values) matching those folders;
//   - the clock at 2024-01-15 10:00:00.000 UTC, local time = UTC, tick
//     count 1000000; sleep() and waiting advance it instantly;
//   - no scripted answers, no injected failures, all records empty.
//
// Behaviour worth knowing:
//   - exitProcess(code) throws fake::ProcessExit{code}; catch it in tests.
//   - messageBox answers from the queue set with answerMessageBoxes(); when
//     the queue is empty it answers with the default answer (0 = the
//     first button of the style: IDOK for MB_OK/MB_OKCANCEL, IDYES for
//     MB_YESNO/MB_YESNOCANCEL, IDABORT for MB_ABORTRETRYIGNORE, IDRETRY for
//     MB_RETRYCANCEL).
//   - Processes end at once with exit code 0 unless scripted; waiting for a
//     scripted running time advances the clock by it.
//   - With wow64 set and redirection not disabled, file paths under the
//     system folder are redirected to <Windows>\SysWOW64, as for a 32-bit
//     program on 64-bit Windows. The registry has one view; view bits are
//     only recorded.
//   - Free space of a drive is a plain number; writing files does not
//     change it, unless runOutOfSpaceAfter() made the drive fill up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

namespace fake {

// Thrown by plat::exitProcess.
struct ProcessExit {
  std::uint32_t code;
};

void reset();

// --- The machine's settings, changed directly by tests -------------------
struct Machine {
  std::string commandLine;
  std::string moduleFileName;
  std::string moduleImage;  // what getModuleBase() points at
  std::string standardError;  // what the program wrote to its standard error handle
  std::string windowsDir, systemDir, tempPath;
  std::string computerName, userName;
  plat::OsVersion os;
  bool wow64 = false;
  bool admin = true;
  std::int32_t utcOffsetMinutes = 0;  // local = UTC + offset
  int defaultAnswer = 0;              // message boxes; 0 = first button
};
Machine& machine();
void setModuleImage(const std::string& bytes);

// --- Files -----------------------------------------------------------------
// Test-side helpers: they bypass sharing, attributes and failure injection,
// create missing parent folders and never touch the last error.
void putFile(const std::string& path, const std::string& data);
void makeFolder(const std::string& path);
// A folder link at `link` (a junction or directory symbolic link, with
// FILE_ATTRIBUTE_REPARSE_POINT) to the folder `target`, created when
// missing: paths through the link reach the target's entries, while the
// link itself is removed by removeDirectory whatever the target holds.
void makeFolderLink(const std::string& link, const std::string& target);
// The 8.3 form getShortPathName gives for an existing path; without one it
// gives the path itself.
void setShortName(const std::string& path, const std::string& shortName);
bool exists(const std::string& path);
bool isFolder(const std::string& path);
// The file's content; empty when missing.
std::string fileContent(const std::string& path);
// Every file and folder below a folder (or on all drives for ""), sorted,
// one per line without a final line break: "C:\\A\\" for a folder,
// "C:\\A\\b.txt 12" for a file of 12 bytes.
std::string listTree(const std::string& folder = "");
void setFileTimes(const std::string& path, plat::FileTime creation, plat::FileTime lastAccess,
                  plat::FileTime lastWrite);
void setFileVersion(const std::string& path, std::uint32_t ms, std::uint32_t ls,
                    const std::map<std::string, std::string>& strings = {});

// Another process holding the file open with read and write access and the
// given sharing (0 = exclusive). Returns a handle to give to release().
plat::Handle holdOpen(const std::string& path, std::uint32_t shareMode);
void release(plat::Handle held);
std::size_t openHandleCount();

struct Drive {
  std::uint32_t type = plat::kDriveFixed;
  std::uint64_t totalBytes = 0, freeBytes = 0;
  std::uint32_t sectorsPerCluster = 8, bytesPerSector = 512;
};
void setDrive(char letter, const Drive& drive);  // adds or changes; creates its root
void removeDrive(char letter);
// From now on the drive's files can grow by `bytes` in all, as on a nearly
// full disk: the write that reaches the limit stores what still fits and
// fails with ERROR_DISK_FULL, and so does every later write that would grow
// a file (rewriting bytes a file already has needs no space, and nothing is
// given back). Creating empty files still works. -1 lifts the limit.
void runOutOfSpaceAfter(char letter, std::int64_t bytes);

// Delayed renames and deletions, read from the registry value
// "PendingFileRenameOperations" (an empty `to` is a deletion).
struct PendingRename {
  std::string from, to;
  bool replace = false;
};
std::vector<PendingRename> pendingRenames();

// --- Registry ------------------------------------------------------------
// Paths begin with the hive: "HKLM\\Software\\X" (HKCR, HKCU, HKLM, HKU,
// HKCC or the full HKEY_ names).
bool regKeyExists(const std::string& keyPath);
bool regValue(const std::string& keyPath, const std::string& name, std::uint32_t* type, std::string* data);
void regPut(const std::string& keyPath, const std::string& name, std::uint32_t type, const std::string& data);
void regPutString(const std::string& keyPath, const std::string& name, const std::string& text);
void regRemoveKey(const std::string& keyPath);  // with everything below it
// The keys and values below a key, one line each, in creation order:
// "HKLM\\Software\\X" then "  name = <type> data" (texts as is, numbers in
// decimal, binary as hex).
std::string regDump(const std::string& keyPath);
// Every registry call that carried view bits: "regOpenKeyEx HKLM\\Software\\X 0x100".
const std::vector<std::string>& registryViewCalls();
// A hive the user may read but not change, as HKLM is for a program
// running without elevation: opening or creating a key below it with a
// write right, creating or deleting a key, and writing or deleting a value
// fail with ERROR_ACCESS_DENIED; reading works as before. `hive` is "HKLM"
// or another hive name (HKCR, being HKLM's classes, follows HKLM).
void denyRegistryWrites(const std::string& hive, bool denied = true);

// --- Functions looked up by name -------------------------------------------
// Marks a function as missing from the system ("MoveFileExA",
// "GetDiskFreeSpaceExA", "IsWow64Process", "Wow64DisableWow64FsRedirection",
// "SHGetSpecialFolderPathA", or any export libraryHasFunction is asked about).
void setFunctionMissing(const std::string& function, bool missing = true);

// --- Processes, libraries, shell ---------------------------------------------
struct ProcessStart {
  std::string application, commandLine, folder;
  int showWindow;
  std::uint32_t creationFlags;
};
struct ProcessScript {
  std::string match;             // substring of the command line (any case); "" = any
  std::uint32_t startError = 0;  // nonzero: createProcess fails with it
  std::uint32_t exitCode = 0;
  std::uint32_t runMilliseconds = 0;  // how long it runs on the fake clock
  std::function<void()> effect;       // what it does, run when it starts
};
void scriptProcess(const ProcessScript& script);  // later scripts win
const std::vector<ProcessStart>& processStarts();

struct LibraryCall {
  std::string library, function;
};
// Result of callLibraryFunction for a library (substring) and function;
// error nonzero makes the call fail with that last error. Unscripted calls
// succeed with 0 when the library is a name without a folder or an existing
// file, and fail with ERROR_MOD_NOT_FOUND otherwise.
void scriptLibraryCall(const std::string& library, const std::string& function, std::int32_t result,
                       std::uint32_t error = 0);
const std::vector<LibraryCall>& libraryCalls();

struct ShellExecuteCall {
  std::string verb, file, parameters, folder;
  int showCommand;
};
// Result of shellExecute for calls whose file contains `match` ("" = any);
// unscripted calls return 42.
void scriptShellExecute(const std::string& match, std::intptr_t result);
const std::vector<ShellExecuteCall>& shellExecuteCalls();

struct ShellNotify {
  std::int32_t event;
  std::uint32_t flags;
  std::string item1, item2;
};
const std::vector<ShellNotify>& shellNotifications();
// Paths given to shFileDelete (which really deletes them from the fake disk).
const std::vector<std::string>& recycledPaths();

void setSpecialFolder(int csidl, const std::string& path);  // "" removes it

// Security and restart: "adjustPrivilege SeShutdownPrivilege on",
// "exitWindowsEx 0x12", "grantFolderAccess C:\\X 1",
// "disableWow64FsRedirection", "revertWow64FsRedirection".
const std::vector<std::string>& systemCalls();

// --- User interface ----------------------------------------------------------
struct MessageBoxCall {
  std::string text, caption;
  std::uint32_t style;
  int answer;
};
void answerMessageBoxes(const std::vector<int>& answers);  // appended to the queue
const std::vector<MessageBoxCall>& messageBoxes();

// --- Failure injection -------------------------------------------------------
// Makes the operation (a plat function name such as "createFile",
// "writeFile", "deleteFile", "moveFileEx", "regSetValueEx") fail with
// `error` when its subject contains `match` (any case; "" = any subject).
// The subject is the path for file calls (the handle's path for handle
// calls), "HKLM\\Key\\Sub" for key calls and "HKLM\\Key\\Sub\\value" for
// value calls, the command line or file for process and shell calls. The
// first `skip` matching calls pass, then `times` calls fail (-1 = all).
void failOn(const std::string& operation, const std::string& match, std::uint32_t error, int times = -1,
            int skip = 0);
// The same for calls whose subject is exactly `subject` (any case), so that a
// folder's path does not also hit the files inside it.
void failOnExactly(const std::string& operation, const std::string& subject, std::uint32_t error, int times = -1,
                   int skip = 0);
void clearFailures();

// Every call that failure injection can reach, in call order, with the
// operation name and subject that failOn matches against; failed calls too.
struct Operation {
  std::string operation, subject;
};
const std::vector<Operation>& operationLog();
// Forgets the log. A process that runs case after case on one machine (a
// fuzz target) clears it per case, or the log alone fills the memory.
void clearOperationLog();

// --- Clock -------------------------------------------------------------------
void advanceClock(std::uint32_t milliseconds);
plat::FileTime now();  // UTC
void setNow(plat::FileTime utc);

// --- Firewall and shell links --------------------------------------------------
// The firewall's state. Calls are recorded as "connect", "openPort 8080 6 Web",
// "addProgram C:\\x.exe Name", "closePort 8080 6", "removeProgram C:\\x.exe",
// "disconnect". failOn("firewallOpenPort", "8080", 19) makes a call return
// that result code (subject: the port in decimal, or the program path;
// "firewallConnect" has the subject "").
struct Firewall {
  bool available = true;  // false: no manager, connect returns 2
  std::vector<std::pair<int, int>> openPorts;  // port, protocol
  std::vector<std::string> programs;           // allowed program paths
  std::vector<std::string> calls;
  bool connected = false;
};
Firewall& firewall();
// Shell links are files whose content lists the fields ("target=...\n",
// "arguments=", "folder=", "icon=", "index="), read back by readShellLink.
// failOn("saveShellLink", path, 1..3) makes saving return that result.
// Font resources appear in systemCalls() as "addFontResource <file>" and
// "removeFontResource <file>".

}  // namespace fake
