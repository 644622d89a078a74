// Fault injection over a whole installation: a small real setup is
// installed in automatic mode on the fake machine while every file-system
// and registry call is recorded; then each recorded call is made to fail
// in its own run (once, and three times for calls that change the
// machine) with an error Windows really gives. Every run must end through
// the single exit, report the failure (in the problem text of the log or
// in a message box), keep what was on the machine before, and leave an
// installation that the uninstaller removes. The outcomes are printed as a
// matrix and written to fault_matrix.txt in the working folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "full_installation.h"
#include "tests/unit/fake_process.h"

namespace {

using full_installation::resetProcessState;
using full_installation::runProgram;

const char kInstallDir[] = "C:\\Program Files\\Fault Demo";
const char kSharedDir[] = "C:\\Program Files\\Common Files\\Fault";
const char kCommandLine[] = "\"C:\\Setup\\setup.exe\" /a";
const char kSharedCounts[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kSessionManager[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Replaced defaults are kept in a value named after the record's key.
const char kBackup[] = "FaultDemo Backup";

const char kProject[] = R"(
[product]
name = "Fault Demo"
publisher = "Fault Inc"
version = "2.0"
registry_key = "Fault Inc\\Fault Demo"
uninstall_key = "FaultDemo"

[folders]
install = "Fault Demo"
shared = "C:\\Program Files\\Common Files\\Fault"
data_subfolder = "uninstall"

[flags]
UninstallSupport = true
AutomaticUninstall = true
NoBackgroundWindow = true
AlwaysWriteLog = true
DetailedLog = true
ShowProgressWindow = false

[uninstall]
uninstaller_name = "uninst.exe"

[[files]]
source = "payload/app.exe"
base = "payload"
shortcut = { name = "Fault Demo", start_menu = true }

[[files]]
source = "payload/docs/manual.txt"
base = "payload"

[[files]]
source = "payload/readme.txt"
base = "payload"

[[files]]
source = "payload/config.ini"
base = "payload"
rule = "if-missing"

[[files]]
source = "shared/shared.dll"
base = "shared"
destination = "shared"
time = 2024-01-01T08:00:00

[[registry]]
path = "\\HKLM\\Software\\Fault Inc\\Fault Demo\\Folder"
data = "%InstallDir%"

[[associations]]
extension = ".fdm"
type_name = "FaultDemo.Document"
description = "Fault Demo document"
verb = "open"
label = "&Open"
command = "\"%InstallDir%\\app.exe\" \"%1\""
default_verb = true

[[deletions]]
pattern = "%InstallDir%\\*.tmp"
)";

const std::string& theSetup() {
  static const std::string setup = full_installation::buildSetup(
      kProject, {{"payload/app.exe", "MZ the application"},
                 {"payload/docs/manual.txt", "how to use it\r\n"},
                 {"payload/readme.txt", "what is new in 2.0\r\n"},
                 {"payload/config.ini", "[defaults]\r\nuser=0\r\n"},
                 {"shared/shared.dll", "MZ the new shared library"}});
  return setup;
}

// --- What was on the machine before, and must still be there ---------------

std::string dword(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string multiString(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += s + '\0';
  return out + '\0';
}

void seedMachine() {
  // The user's own files in the folder, and a configuration the setup must
  // never overwrite.
  fake::putFile(std::string(kInstallDir) + "\\notes.txt", "the user's notes");
  fake::putFile(std::string(kInstallDir) + "\\config.ini", "[defaults]\r\nuser=42\r\n");
  fake::putFile(std::string(kInstallDir) + "\\stale.tmp", "listed for deletion");
  // A file of the earlier version that this one replaces.
  fake::putFile(std::string(kInstallDir) + "\\readme.txt", "what was new in 1.0\r\n");
  // An older copy of the shared library, counted by another product.
  fake::putFile(std::string(kSharedDir) + "\\shared.dll", "MZ old");
  fake::setFileTimes(std::string(kSharedDir) + "\\shared.dll", {132000000000000000ull}, {132000000000000000ull},
                     {132000000000000000ull});
  fake::regPut(kSharedCounts, std::string(kSharedDir) + "\\shared.dll", plat::kRegDword, dword(1));
  // The extension already belongs to another program.
  fake::regPutString("HKCR\\.fdm", "", "OldApp.Document");
  fake::regPutString("HKCR\\OldApp.Document\\shell\\open\\command", "", "old.exe \"%1\"");
  // A setting of the product's key from elsewhere, and another program's
  // restart operation.
  fake::regPutString("HKLM\\Software\\Fault Inc\\Fault Demo", "UserSetting", "keep me");
  fake::regPut(kSessionManager, "PendingFileRenameOperations", plat::kRegMultiSz,
               multiString({"\\??\\C:\\Other\\new.dll", "!\\??\\C:\\Other\\old.dll"}));
}

std::string regText(const std::string& key, const std::string& name) {
  std::uint32_t type = 0;
  std::string data;
  if (!fake::regValue(key, name, &type, &data)) return "<missing>";
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

// A file the installation replaces is never left without a whole copy:
// the old one, the new one, or the new one waiting for the restart.
void replacedFileLost(const std::string& path, const std::string& before, const std::string& after,
                      std::vector<std::string>& lost) {
  const std::string content = fake::fileContent(path);
  bool parked = false;
  for (const fake::PendingRename& r : fake::pendingRenames())
    if (r.to.size() >= path.size() && r.to.compare(r.to.size() - path.size(), path.size(), path) == 0 &&
        fake::fileContent(r.from) == after)
      parked = true;
  if (content != before && content != after && !parked) lost.push_back(path);
}

// The shared library is replaced, but never left without a copy, and it
// stays counted for the other product.
void sharedLibraryLost(std::vector<std::string>& lost) {
  const std::string shared = std::string(kSharedDir) + "\\shared.dll";
  replacedFileLost(shared, "MZ old", "MZ the new shared library", lost);
  std::uint32_t type = 0;
  std::string count;
  if (!fake::regValue(kSharedCounts, shared, &type, &count) || count.size() != 4 ||
      static_cast<std::uint8_t>(count[0]) < 1)
    lost.push_back("SharedDLLs count");
}

// What of the seeded state is gone; empty when nothing.
std::vector<std::string> lostAfterInstall() {
  std::vector<std::string> lost;
  auto expectFile = [&lost](const std::string& path, const std::string& content) {
    if (fake::fileContent(path) != content) lost.push_back(path);
  };
  expectFile(std::string(kInstallDir) + "\\notes.txt", "the user's notes");
  expectFile(std::string(kInstallDir) + "\\config.ini", "[defaults]\r\nuser=42\r\n");
  replacedFileLost(std::string(kInstallDir) + "\\readme.txt", "what was new in 1.0\r\n", "what is new in 2.0\r\n",
                   lost);
  sharedLibraryLost(lost);
  // The old file type stays reachable: as the default or in the backup.
  if (regText("HKCR\\.fdm", "") != "OldApp.Document" && regText("HKCR\\.fdm", kBackup) != "OldApp.Document")
    lost.push_back("HKCR\\.fdm association");
  if (regText("HKCR\\OldApp.Document\\shell\\open\\command", "") != "old.exe \"%1\"")
    lost.push_back("HKCR\\OldApp.Document");
  if (regText("HKLM\\Software\\Fault Inc\\Fault Demo", "UserSetting") != "keep me") lost.push_back("UserSetting");
  bool otherPending = false;
  for (const fake::PendingRename& r : fake::pendingRenames())
    if (r.from.find("C:\\Other\\new.dll") != std::string::npos) otherPending = true;
  if (!otherPending) lost.push_back("PendingFileRenameOperations of another program");
  return lost;
}

// --- One run ------------------------------------------------------------------

using fake_process::diskEntries;

std::string machineState() {
  return fake::listTree() + "\n" + fake::regDump("HKLM") + fake::regDump("HKCU");
}

struct Outcome {
  int exitCode = -1;
  bool crashed = false;
  std::string crash;
  std::string errorText, logText;
  std::size_t pending = 0;  // restart operations registered
  std::vector<fake::MessageBoxCall> boxes;
  std::vector<fake::Operation> operations;
  std::string stateAfterInstall;
  std::vector<std::string> lost, lostByUninstall;
  std::vector<std::string> strayCopies;     // temporary files of the writes left behind
  std::set<std::string> created;            // entries the installation added
  std::vector<std::string> leftByUninstall;  // of those, still there afterwards
  bool uninstalled = false;
  std::string uninstallErrors;
};

struct Fault {
  std::string operation, subject;
  std::uint32_t error = 0;
  int times = 0, skip = 0;
};

Outcome install(const Fault* fault) {
  Outcome run;
  fake::reset();
  resetProcessState();
  full_installation::placeSetup(theSetup());
  seedMachine();
  const std::set<std::string> before = diskEntries();
  if (fault) fake::failOnExactly(fault->operation, fault->subject, fault->error, fault->times, fault->skip);
  try {
    run.exitCode = runProgram(kCommandLine);
  } catch (const std::exception& e) {
    run.crashed = true;
    run.crash = e.what();
  } catch (...) {
    run.crashed = true;
    run.crash = "unknown exception";
  }
  run.errorText = errorText;
  run.logText = logText;
  run.pending = fake::pendingRenames().size();
  run.boxes = fake::messageBoxes();
  run.operations = fake::operationLog();
  fake::clearFailures();
  run.stateAfterInstall = machineState();
  run.lost = lostAfterInstall();
  for (const std::string& e : diskEntries())
    if (!before.count(e)) run.created.insert(e);
  // A write's temporary copy stays only while it waits for the restart.
  for (const std::string& e : run.created) {
    bool waiting = false;
    for (const fake::PendingRename& r : fake::pendingRenames()) waiting = waiting || r.from == e;
    if (e.find("\\SGT") != std::string::npos && !waiting) run.strayCopies.push_back(e);
  }

  // The uninstaller, started as the record's command would start it, on
  // the machine the installation left.
  resetProcessState();
  try {
    run.uninstalled = uninstallProduct("FaultDemo");
  } catch (const fake::ProcessExit&) {
  } catch (...) {
    run.crashed = true;
    run.crash += " (uninstall)";
  }
  run.uninstallErrors = errorText;
  // The other program's file type and the user's notes outlive the product.
  // (An uninstaller that could not run leaves it in the backup value.)
  if (regText("HKCR\\.fdm", "") != "OldApp.Document" &&
      regText("HKCR\\.fdm", kBackup) != "OldApp.Document")
    run.lostByUninstall.push_back("HKCR\\.fdm association");
  if (!fake::regKeyExists("HKCR\\OldApp.Document\\shell\\open\\command"))
    run.lostByUninstall.push_back("HKCR\\OldApp.Document");
  if (fake::fileContent(std::string(kInstallDir) + "\\notes.txt") != "the user's notes")
    run.lostByUninstall.push_back("notes.txt");
  sharedLibraryLost(run.lostByUninstall);
  const std::set<std::string> after = diskEntries();
  for (const std::string& e : run.created)
    if (after.count(e)) run.leftByUninstall.push_back(e);
  resetProcessState();
  return run;
}

class FaultInjection : public testing::Test {
 protected:
  void TearDown() override {
    resetProcessState();
    fake::reset();
  }
};

// The uninstaller's own file and its folder are removed by the batch it
// starts once it has exited; the fake runs no batch.
bool removedBySelfDeletion(const std::string& entry) {
  const std::string data = std::string(kInstallDir) + "\\uninstall\\";
  return entry == data || entry == data + "uninst.exe";
}

std::vector<std::string> leftovers(const Outcome& run) {
  std::vector<std::string> out;
  for (const std::string& e : run.leftByUninstall)
    if (!(run.uninstalled && removedBySelfDeletion(e))) out.push_back(e);
  return out;
}

TEST_F(FaultInjection, TheUndisturbedInstallationIsCompleteAndRemovable) {
  const Outcome run = install(nullptr);
  EXPECT_FALSE(run.crashed) << run.crash;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errorText, "");
  for (const auto& box : run.boxes) ADD_FAILURE() << "box: " << box.text;
  for (const std::string& lost : run.lost) ADD_FAILURE() << "lost: " << lost;
  for (const std::string& stray : run.strayCopies) ADD_FAILURE() << "left behind: " << stray;
  EXPECT_NE(run.stateAfterInstall.find("\\readme.txt " + std::to_string(std::strlen("what is new in 2.0\r\n"))),
            std::string::npos);
  for (const char* file : {"\\app.exe", "\\docs\\manual.txt", "\\uninstall\\uninst.exe", "\\uninstall\\Install.LOG",
                           "\\uninstall\\Uninstall.DAT"})
    EXPECT_TRUE(run.created.count(kInstallDir + std::string(file))) << file;
  EXPECT_NE(regText("HKCR\\.fdm", ""), "");
  EXPECT_TRUE(run.uninstalled) << run.uninstallErrors;
  for (const std::string& left : leftovers(run)) ADD_FAILURE() << "left by the uninstaller: " << left;
  // The other program's file type is back.
  EXPECT_EQ(regText("HKCR\\.fdm", ""), "OldApp.Document");
  EXPECT_EQ(fake::fileContent(std::string(kInstallDir) + "\\notes.txt"), "the user's notes");
}

std::string lowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// --- The matrix ------------------------------------------------------------------

// Calls that change the machine fail three times in a row as well: the
// robust writes try three times, so only that reaches their fallbacks.
bool changesTheMachine(const std::string& op) {
  static const std::set<std::string> writes = {
      "createFile",      "writeFile",       "setEndOfFile",   "flushFileBuffers",  "setFileTime",
      "setFileAttributes", "deleteFile",    "moveFileEx",     "copyFile",          "createDirectory",
      "removeDirectory", "regCreateKeyEx",  "regSetValueEx",  "regDeleteValue",    "regDeleteKey",
      "regFlushKey",     "writePrivateProfileString", "saveShellLink", "grantFolderAccess", "shFileDelete"};
  return writes.count(op) != 0;
}

// The error Windows typically gives for a failing call of this kind.
std::uint32_t realisticError(const std::string& op) {
  static const std::map<std::string, std::uint32_t> errors = {
      {"writeFile", 112},        // ERROR_DISK_FULL
      {"readFile", 30},          // ERROR_READ_FAULT
      {"createFile", 32},        // ERROR_SHARING_VIOLATION
      {"closeHandle", 6},        // ERROR_INVALID_HANDLE
      {"createProcess", 2},      // ERROR_FILE_NOT_FOUND
      {"saveShellLink", 2},      // the link object's own result code
      {"callLibraryFunction", 126},  // ERROR_MOD_NOT_FOUND
  };
  auto it = errors.find(op);
  return it == errors.end() ? 5 : it->second;  // ERROR_ACCESS_DENIED
}

enum class Verdict { kErrorText, kBox, kCorrupt, kFatal, kParked, kLogged, kNoEffect, kSilent };
const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::kErrorText: return "reported in errorText";
    case Verdict::kBox: return "error box";
    case Verdict::kCorrupt: return "corrupt report";
    case Verdict::kFatal: return "fatal box";
    case Verdict::kParked: return "parked for restart (log)";
    case Verdict::kLogged: return "only in the log's details";
    case Verdict::kNoEffect: return "no effect (recovered)";
    case Verdict::kSilent: return "SILENTLY IGNORED";
  }
  return "";
}

Verdict judge(const Outcome& run, const Outcome& baseline) {
  if (run.boxes.size() > baseline.boxes.size()) {
    const fake::MessageBoxCall& box = run.boxes[baseline.boxes.size()];
    if (box.text.find("corrupt") != std::string::npos) return Verdict::kCorrupt;
    if (box.caption.compare(0, 11, "FATAL ERROR") == 0) return Verdict::kFatal;
    return Verdict::kBox;
  }
  if (run.errorText != baseline.errorText) return Verdict::kErrorText;
  if (run.pending > baseline.pending) return Verdict::kParked;
  if (run.stateAfterInstall != baseline.stateAfterInstall && run.logText != baseline.logText &&
      run.logText.find("ailed") != std::string::npos)
    return Verdict::kLogged;
  return run.stateAfterInstall == baseline.stateAfterInstall ? Verdict::kNoEffect : Verdict::kSilent;
}

std::string oneLine(std::string text, std::size_t max) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text.size() > max ? text.substr(0, max) + "..." : text;
}

TEST_F(FaultInjection, EveryCallOfTheInstallationFailingIsSurvivedReportedAndUndone) {
  const Outcome baseline = install(nullptr);
  ASSERT_EQ(baseline.exitCode, 1);
  ASSERT_EQ(baseline.errorText, "");

  std::vector<Fault> faults;
  std::set<std::pair<std::string, std::string>> seen;
  for (const fake::Operation& op : baseline.operations) {
    // A failing CloseHandle leaves the fake's handle open for the rest of
    // the run, which Windows never does: the handle is gone either way.
    if (op.operation == "closeHandle") continue;
    if (!seen.insert({op.operation, lowerCase(op.subject)}).second) continue;
    faults.push_back({op.operation, op.subject, realisticError(op.operation), 1, 0});
    if (changesTheMachine(op.operation)) faults.push_back({op.operation, op.subject, realisticError(op.operation), 3, 0});
  }

  std::string matrix = "operation\ttarget\ttimes\terror\toutcome\tdetail\n";
  std::map<std::string, int> totals;
  std::vector<std::string> findings;
  for (const Fault& fault : faults) {
    const Outcome run = install(&fault);
    const std::string what = fault.operation + " " + fault.subject + " x" + std::to_string(fault.times);
    EXPECT_FALSE(run.crashed) << what << ": " << run.crash;
    EXPECT_EQ(run.exitCode, 1) << what;
    const Verdict verdict = judge(run, baseline);
    std::string detail;
    if (verdict == Verdict::kErrorText) detail = run.errorText.substr(baseline.errorText.size());
    else if (verdict == Verdict::kBox || verdict == Verdict::kCorrupt || verdict == Verdict::kFatal)
      detail = run.boxes.back().text;
    std::string outcome = verdictName(verdict);
    for (const std::string& lost : run.lost) outcome += "; LOST " + lost;
    for (const std::string& lost : run.lostByUninstall) outcome += "; LOST BY UNINSTALL " + lost;
    const std::vector<std::string> left = leftovers(run);
    for (const std::string& l : left) outcome += "; left after uninstall: " + l;
    if (verdict == Verdict::kSilent || !run.lost.empty() || !run.lostByUninstall.empty() ||
        (!left.empty() && (verdict == Verdict::kNoEffect || verdict == Verdict::kSilent)))
      findings.push_back(what + ": " + outcome);
    for (const std::string& lost : run.lost) ADD_FAILURE() << what << ": lost " << lost;
    for (const std::string& stray : run.strayCopies) ADD_FAILURE() << what << ": left behind " << stray;
    for (const std::string& lost : run.lostByUninstall) ADD_FAILURE() << what << ": lost by uninstall " << lost;
    ++totals[verdictName(verdict)];
    matrix += fault.operation + "\t" + fault.subject + "\t" + std::to_string(fault.times) + "\t" +
              std::to_string(fault.error) + "\t" + outcome + "\t" + oneLine(detail, 90) + "\n";
  }

  std::string summary = "\n" + std::to_string(faults.size()) + " runs over " + std::to_string(seen.size()) +
                        " distinct calls:\n";
  for (const auto& t : totals) summary += "  " + t.first + ": " + std::to_string(t.second) + "\n";
  summary += std::to_string(findings.size()) + " findings\n";
  for (const std::string& f : findings) summary += "  " + f + "\n";
  std::cout << matrix << summary;
  const std::string file = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fault_matrix.txt").string();
  std::ofstream(file) << matrix << summary;
  std::cout << "written to " << file << "\n";
}

}  // namespace
