// A failed write never damages the file it was to replace. For every
// destination kind and replacement rule that writes over an earlier file
// (and for new files, which a failed write must not leave half written),
// each write call of the undisturbed run fails in turn (once, three times,
// for good), the disk fills up after a number of bytes around the file's
// size, the copy cannot be made, synced or read back, the rename fails, the
// target is locked, and the copy for the restart fails too. After every run
// the earlier file is byte for byte what it was, unless the new file took
// its place in full (or waits, complete, for the restart), the failure is
// reported, and no temporary file is left anywhere.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/write_installed_file.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"
#include "sg_core/paths.h"
#include "tests/unit/fake_process.h"
#include "uninstall/entries.h"

namespace {

const FileTimeFields kNewTime{2023, 6, 1, 12, 0, 30};
constexpr std::size_t kPiece = 0x100000;  // what one WriteFile call of the file layer carries

// Two pieces and a bit, so that one copy takes three write calls.
std::string content(char seed, std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 1000);
  return s;
}
const std::string& newData() {
  static const std::string data = content('n', 2 * kPiece + 100);
  return data;
}
const std::string& oldData() {
  static const std::string data = content('o', 5000);
  return data;
}

struct Destination {
  const char* name;
  std::int32_t kind;
  std::int32_t fileFlags;  // install rule, shared
  const char* path;
  std::uint32_t word1 = 0;           // product flags
  std::uint32_t oldAttributes = 0;   // given to the earlier file (0: as it was made)
  bool uninstaller = false;          // written as the uninstaller program is
  bool fresh = false;                // no earlier file: a failed write leaves none
};

const Destination kDestinations[] = {
    {"program file", 0, 0, "C:\\App\\file.dll"},
    {"program file only if it exists", 0, 8, "C:\\App\\file.dll"},
    {"program file unless the earlier one is newer", 0, 16, "C:\\App\\file.dll"},
    {"program file replaced at restart when locked", 0, 0, "C:\\App\\file.dll", kWord1RestartReplaceNewFiles},
    {"program file read back", 0, 0, "C:\\App\\file.dll", kWord1VerifyWrittenFiles},
    {"read-only hidden program file", 0, 0, "C:\\App\\file.dll", kWord1ClearAttributesOnRetry,
     plat::kAttrReadOnly | plat::kAttrHidden},
    {"shortcut program", 5, 0, "C:\\App\\run.exe"},
    {"shared file", 1, kFileShared, "C:\\Shared\\file.dll"},
    {"font", 4, 0, "C:\\Windows\\Fonts\\file.ttf"},
    {"system file", 6, 0, "C:\\Windows\\System32\\file.dll"},
    {"COM server", 7, 0, "C:\\Windows\\System32\\server.dll"},
    {"type library", 8, 0, "C:\\Windows\\System32\\types.tlb"},
    {"versioned program", 9, 0, "C:\\App\\file.exe"},
    {"uninstaller program", 0, 0, "C:\\App\\Uninstall\\uninst.exe", 0, 0, true},
    {"new program file", 0, 0, "C:\\App\\file.dll", 0, 0, false, true},
    {"new program file read back", 0, 0, "C:\\App\\file.dll", kWord1VerifyWrittenFiles, 0, false, true},
    {"new program file replaced at restart", 0, 0, "C:\\App\\file.dll", kWord1RestartReplaceNewFiles, 0, false, true},
    {"new system file", 6, 0, "C:\\Windows\\System32\\file.dll", 0, 0, false, true},
};

bool versioned(const Destination& d) { return !d.uninstaller && d.kind >= 6 && d.kind <= 9; }

// The earlier file, older than the new one and of a lower version, so that
// every rule lets the new one replace it.
void placeEarlierFile(const Destination& d) {
  fake::makeFolder("C:\\App\\Uninstall");
  fake::makeFolder("C:\\Shared");
  if (d.fresh) return;
  fake::putFile(d.path, oldData());
  const plat::FileTime older{FileTimeFromDateTime(RecordTime(kNewTime)).ticks - 86400ull * 10000000ull};
  fake::setFileTimes(d.path, older, older, older);
  if (versioned(d)) fake::setFileVersion(d.path, 0, 0, {{"FileVersion", "1.0"}});
  if (d.oldAttributes) plat::setFileAttributes(d.path, d.oldAttributes);
}

struct Outcome {
  bool written = false;
  std::vector<fake::PendingRename> pending;
  std::set<std::string> before, after;  // names on the disk
  std::uint32_t attributes = 0;
};

void resetInstallation(const Destination& d) {
  fake::reset();
  settings = Settings();
  settings.ProductFlags.setWord1(d.word1, true);
  logText.clear();
  errorText.clear();
  installDir = "C:\\App";
  writtenFiles.clear();
  clearUninstallEntries();
  installFileServices = InstallFileServices();
  RememberPreparedFolders(false);
}

bool install(const Destination& d) {
  if (d.uninstaller) {
    const WriteOutcome outcome = WriteInstalledFile(d.path, newData().data(), static_cast<std::int32_t>(newData().size()),
                                                    nullptr, errorText, 0, true);
    return outcome.written;
  }
  FileRecord r;
  r.FileName = FileNamePart(d.path);
  r.DestinationKind = d.kind;
  r.FileFlags = d.fileFlags;
  r.FileTime = kNewTime;
  r.FileText = versioned(d) ? "2.0" : "";
  r.bytes = reinterpret_cast<const std::uint8_t*>(newData().data());
  r.size = static_cast<std::int32_t>(newData().size());
  FileTarget t;
  t.path = d.path;
  t.placedByOwnFolder = d.kind == 0 || d.kind == 5 || d.kind == 9;
  return InstallFile(r, t);
}

// One installation of the file with `fault` applied to the prepared machine.
Outcome runWith(const Destination& d, const std::function<void()>& fault) {
  resetInstallation(d);
  placeEarlierFile(d);
  Outcome run;
  run.before = fake_process::diskEntries();
  if (fault) fault();
  run.written = install(d);
  fake::clearFailures();
  fake::runOutOfSpaceAfter('C', -1);
  run.pending = fake::pendingRenames();
  run.after = fake_process::diskEntries();
  run.attributes = plat::getFileAttributes(d.path);
  return run;
}

struct Fault {
  std::string name;
  std::function<void(const std::string& target)> apply;
};

// The number of write calls the undisturbed installation makes.
int writeCalls(const Destination& d) {
  resetInstallation(d);
  placeEarlierFile(d);
  const std::size_t mark = fake::operationLog().size();
  EXPECT_TRUE(install(d)) << errorText;
  int n = 0;
  for (std::size_t i = mark; i < fake::operationLog().size(); ++i)
    if (fake::operationLog()[i].operation == "writeFile") ++n;
  return n;
}

std::vector<Fault> faultsFor(int writes) {
  std::vector<Fault> faults;
  for (int n = 1; n <= writes; ++n)
    for (int times : {1, 3, -1})
      faults.push_back({"write " + std::to_string(n) + " and " + (times < 0 ? "every later one" : std::to_string(times - 1) + " more") +
                            " fail with a full disk",
                        [n, times](const std::string&) { fake::failOn("writeFile", "", plat::kErrorDiskFull, times, n - 1); }});
  const std::size_t size = newData().size();
  for (std::size_t space : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, size - 1, size, 2 * size - 1,
                            2 * size})
    faults.push_back({"the disk fills up after " + std::to_string(space) + " bytes",
                      [space](const std::string&) { fake::runOutOfSpaceAfter('C', static_cast<std::int64_t>(space)); }});
  faults.push_back({"an I/O error writing beside the target", [](const std::string& target) {
                      fake::failOn("writeFile", FolderPart(target) + "\\SGT", 1117);  // ERROR_IO_DEVICE
                    }});
  faults.push_back({"no copy can be made beside the target", [](const std::string& target) {
                      fake::failOn("createFile", FolderPart(target) + "\\SGT", plat::kErrorAccessDenied);
                    }});
  faults.push_back({"no new file can be made in the target's folder", [](const std::string& target) {
                      fake::failOn("createFile", FolderPart(target) + "\\", plat::kErrorAccessDenied);
                    }});
  faults.push_back({"the copy cannot be synced", [](const std::string&) {
                      fake::failOn("flushFileBuffers", "", plat::kErrorDiskFull);
                    }});
  faults.push_back({"the copy reads back wrong", [](const std::string&) {
                      fake::failOn("readFile", "", 23);  // ERROR_CRC
                    }});
  for (int times : {1, 3, -1})
    faults.push_back({"the rename fails " + (times < 0 ? std::string("always") : std::to_string(times) + " times"),
                      [times](const std::string&) { fake::failOn("moveFileEx", "", plat::kErrorAccessDenied, times); }});
  faults.push_back({"the target is locked", [](const std::string& target) { fake::holdOpen(target, 0); }});
  faults.push_back({"the target is locked and the disk holds one copy", [size](const std::string& target) {
                      fake::holdOpen(target, 0);
                      fake::runOutOfSpaceAfter('C', static_cast<std::int64_t>(size));
                    }});
  faults.push_back({"the target is locked and the restart cannot be registered", [](const std::string& target) {
                      fake::holdOpen(target, 0);
                      fake::failOn("moveFileEx", "", plat::kErrorAccessDenied);
                    }});
  faults.push_back({"the copy beside the target fails and the one for the restart too", [](const std::string&) {
                      fake::failOn("writeFile", "", plat::kErrorDiskFull);
                    }});
  faults.push_back({"the copy beside the target fails but the one for the restart works",
                    [](const std::string& target) {
                      fake::failOn("writeFile", FolderPart(target) + "\\SGT", plat::kErrorDiskFull);
                    }});
  return faults;
}

class WriteFaults : public testing::TestWithParam<Destination> {
 protected:
  void TearDown() override {
    resetInstallation(GetParam());
    fake::reset();
  }
};

TEST_P(WriteFaults, NoEarlierFileLosesAByteAndNoTemporaryFileStays) {
  const Destination& d = GetParam();
  const int writes = writeCalls(d);
  ASSERT_EQ(writes, 3);
  EXPECT_EQ(fake::fileContent(d.path), newData());

  for (const Fault& fault : faultsFor(writes)) {
    SCOPED_TRACE(fault.name);
    const Outcome run = runWith(d, [&] { fault.apply(d.path); });
    const std::string now = fake::fileContent(d.path);
    // The target is the new file in full, or the earlier one as it was
    // (or, when there was none, still nothing).
    if (run.written) {
      EXPECT_EQ(now.size(), newData().size());
      EXPECT_TRUE(now == newData());
    } else if (d.fresh) {
      EXPECT_FALSE(fake::exists(d.path));
    } else {
      EXPECT_EQ(now.size(), oldData().size());
      EXPECT_TRUE(now == oldData());
      if (d.oldAttributes) EXPECT_EQ(run.attributes & 0x7u, d.oldAttributes);
    }
    // What waits for the restart is complete; anything else that was not
    // written is reported.
    std::set<std::string> parked;
    for (const fake::PendingRename& p : run.pending) {
      EXPECT_EQ(p.to, d.path);
      EXPECT_TRUE(fake::fileContent(p.from) == newData()) << p.from;
      parked.insert(p.from);
    }
    if (!run.written && parked.empty()) EXPECT_NE(errorText.find(d.path), std::string::npos) << errorText;
    if (!parked.empty()) EXPECT_FALSE(run.written);
    // Nothing new stays on the disk but a copy waiting for the restart, and
    // nothing is gone.
    for (const std::string& name : run.after)
      if (!run.before.count(name) && !parked.count(name) && !(run.written && name == d.path))
        ADD_FAILURE() << "left behind: " << name;
    for (const std::string& name : run.before)
      if (!run.after.count(name)) ADD_FAILURE() << "gone: " << name;
    EXPECT_EQ(fake::openHandleCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndRule, WriteFaults, testing::ValuesIn(kDestinations),
                         [](const testing::TestParamInfo<Destination>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// A locked earlier file of a kind that is parked: the complete copy beside
// it waits for the restart (no second copy is needed on a full disk, and the
// restart rename stays on the target's volume); the earlier file serves
// until then.
TEST(WriteFaultsParking, ALockedTargetGetsTheCompleteCopyBesideItParked) {
  const Destination& d = kDestinations[9];  // system file
  const Outcome run = runWith(d, [&] {
    fake::holdOpen(d.path, 0);
    fake::runOutOfSpaceAfter('C', static_cast<std::int64_t>(newData().size()));
  });
  EXPECT_FALSE(run.written);
  ASSERT_EQ(run.pending.size(), 1u);
  EXPECT_EQ(FolderPart(run.pending[0].from), FolderPart(d.path));
  EXPECT_TRUE(fake::fileContent(d.path) == oldData());
  EXPECT_NE(logText.find("was successfully registered for replacement"), std::string::npos) << logText;
  resetInstallation(d);
}

}  // namespace
