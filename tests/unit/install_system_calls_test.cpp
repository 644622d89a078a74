// The per-file system work of an installation, which decides how long a
// product with thousands of files takes: no disk sync where nothing of the
// handle's own was written, the read-back check comparing every byte while
// reading in long runs, folders probed once per run of files in the same
// folder, and settled by their attributes without entering them where
// those tell, and the progress bar moved only when its percentage changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/write_installed_file.h"
#include "archive/data_area.h"
#include "archive/settings.h"
#include "builder/data_writer.h"
#include "platform/fake/fake.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/disk_file.h"
#include "sg_core/file_finder.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/whole_file.h"
#include "uninstall/entries.h"

namespace {

// Calls of `operation` logged since `from`, optionally only on `subject`.
int callsSince(std::size_t from, const std::string& operation, const std::string& subject = "") {
  const auto& log = fake::operationLog();
  int n = 0;
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].operation == operation && (subject.empty() || log[i].subject == subject)) ++n;
  return n;
}

// A folder is looked at by its attributes or, where those cannot settle
// it, by entering it.
int folderProbesSince(std::size_t from) {
  return callsSince(from, "getFileAttributes") + callsSince(from, "setCurrentDirectory");
}

DateTime noon() {
  DateTime t;
  SetDate(t, 6, 1, 2022);
  t.hour = 12;
  t.minute = 0;
  t.second = 0;
  return t;
}

class InstallSystemCalls : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    settings = Settings();
    logText.clear();
    errorText.clear();
    installDir = "C:\\App";
    fake::makeFolder(installDir);
    writtenFiles.clear();
    clearUninstallEntries();
    RememberPreparedFolders(false);
  }
  void TearDown() override { RememberPreparedFolders(false); }

  static FileRecord record(const std::string& bytes) {
    FileRecord r;
    r.FileName = "f";
    r.FileTime = {2023, 6, 1, 12, 0, 30};
    r.bytes = reinterpret_cast<const std::uint8_t*>(bytes.data());
    r.size = static_cast<std::int32_t>(bytes.size());
    return r;
  }
  static FileTarget target(const std::string& path) {
    FileTarget t;
    t.path = path;
    t.placedByOwnFolder = true;
    return t;
  }
};

// --- Flushing ------------------------------------------------------------------

TEST_F(InstallSystemCalls, SettingTheTimeFlushesOnlyWhatTheHandleWrote) {
  fake::putFile("C:\\a.txt", "x");
  std::size_t mark = fake::operationLog().size();
  ASSERT_TRUE(SetFileLastWriteTime("C:\\a.txt", noon()));
  EXPECT_EQ(callsSince(mark, "flushFileBuffers"), 0);
  EXPECT_EQ(callsSince(mark, "setFileTime"), 1);

  DiskFile file;
  ASSERT_EQ(file.Open("C:\\b.txt", kModeWriteNew), kFileOk);
  ASSERT_TRUE(file.Write("data", 4));
  mark = fake::operationLog().size();
  ASSERT_TRUE(file.SetLastWriteTime(noon()));
  EXPECT_EQ(callsSince(mark, "flushFileBuffers"), 1);

  // A new Open starts with nothing written again.
  ASSERT_EQ(file.Open("C:\\b.txt", kModeUpdateShared), kFileOk);
  mark = fake::operationLog().size();
  ASSERT_TRUE(file.SetLastWriteTime(noon()));
  EXPECT_EQ(callsSince(mark, "flushFileBuffers"), 0);
}

// Only a copy that is to replace an earlier file is synced, once, before
// the earlier file is given up for it.
TEST_F(InstallSystemCalls, ANewFileIsNeverSyncedToDiskAReplacingOneOnce) {
  const std::string bytes = "content";
  std::size_t mark = fake::operationLog().size();
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\f.txt")));
  EXPECT_EQ(callsSince(mark, "flushFileBuffers"), 0);
  EXPECT_EQ(fake::fileContent("C:\\App\\f.txt"), bytes);
  FileFinder finder;
  FoundFile found;
  ASSERT_TRUE(finder.FindFirst("C:\\App\\f.txt", found));
  EXPECT_EQ(found.lastWriteTime.second, 30);

  mark = fake::operationLog().size();
  ASSERT_TRUE(InstallFile(record("again"), target("C:\\App\\f.txt")));
  EXPECT_EQ(callsSince(mark, "flushFileBuffers"), 1);
  EXPECT_EQ(fake::fileContent("C:\\App\\f.txt"), "again");
  // The copy got the time before it took the target's place.
  EXPECT_EQ(callsSince(mark, "setFileTime", "C:\\App\\f.txt"), 0);
  ASSERT_TRUE(finder.FindFirst("C:\\App\\f.txt", found));
  EXPECT_EQ(found.lastWriteTime.second, 30);
}

// --- Read-back verification ------------------------------------------------------

std::string patterned(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 31 + i / 4096);
  return s;
}

TEST_F(InstallSystemCalls, ReadBackAcceptsEverySizeAroundTheBlockAndRunLengths) {
  settings.ProductFlags.setWord1(kWord1VerifyWrittenFiles, true);
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 262143u, 262144u, 262145u, 1048579u}) {
    SCOPED_TRACE(size);
    const std::string bytes = patterned(size);
    const std::string path = "C:\\App\\v" + std::to_string(size);
    const std::size_t mark = fake::operationLog().size();
    std::string problems;
    EXPECT_TRUE(WriteInstalledFile(path, bytes.data(), static_cast<std::int32_t>(size), nullptr, problems,
                                   kNoAttributes, false)
                    .written);
    EXPECT_EQ(problems, "");
    // One read per run of 64 blocks, not one per block.
    EXPECT_LE(callsSince(mark, "readFile"), static_cast<int>(size / 262144 + 1));
  }
}

// Every run is compared, not only the first: a read that fails after the
// first run makes each attempt a mismatch.
TEST_F(InstallSystemCalls, ReadBackFailingAfterTheFirstRunFailsTheWrite) {
  settings.ProductFlags.setWord1(kWord1VerifyWrittenFiles, true);
  const std::string bytes = patterned(600000);
  const std::string path = "C:\\App\\big.bin";
  fake::failOn("readFile", "C:\\App\\", plat::kErrorAccessDenied, -1, 1);
  std::string problems;
  EXPECT_FALSE(WriteInstalledFile(path, bytes.data(), static_cast<std::int32_t>(bytes.size()), nullptr, problems,
                                  kNoAttributes, false)
                   .written);
  EXPECT_NE(problems.find(path), std::string::npos) << problems;
}

// --- Folders ---------------------------------------------------------------------

TEST_F(InstallSystemCalls, DuringExtractionAFolderIsProbedOncePerRunOfFiles) {
  const std::string bytes = "x";
  RememberPreparedFolders(true);
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\sub\\a.txt")));
  std::size_t mark = fake::operationLog().size();
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\SUB\\b.txt")));
  EXPECT_EQ(folderProbesSince(mark), 0);
  EXPECT_EQ(callsSince(mark, "createDirectory"), 0);
  // Another folder is probed and created, and then remembered instead.
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\other\\c.txt")));
  EXPECT_TRUE(fake::isFolder("C:\\App\\other"));
  mark = fake::operationLog().size();
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\sub\\d.txt")));
  EXPECT_GT(folderProbesSince(mark), 0);
  // Every folder is still recorded once for the uninstaller.
  EXPECT_EQ(uninstallEntries.find("~C:\\App\\sub\r\n"), uninstallEntries.rfind("~C:\\App\\sub\r\n"));
  EXPECT_NE(uninstallEntries.find("~C:\\App\\other\r\n"), std::string::npos);
}

// A folder on a local drive is settled by its attributes; only what they
// cannot settle (a link, a share, a file in the way, a name too long to
// enter, a relative name) is still entered, as before.
TEST_F(InstallSystemCalls, AFolderIsEnteredOnlyWhereItsAttributesCannotTell) {
  fake::makeFolder("C:\\App\\sub");
  fake::putFile("C:\\App\\f.txt", "x");
  fake::makeFolder("C:\\Elsewhere");
  fake::makeFolderLink("C:\\App\\link", "C:\\Elsewhere");
  const std::string deep = "C:\\App\\" + std::string(252, 'd');
  fake::makeFolder(deep);
  const struct {
    std::string path;
    bool exists;
    bool entered;
  } cases[] = {
      {"C:\\App\\sub", true, false},          {"C:\\App\\sub\\", true, false},
      {"C:\\App\\missing", false, false},     {"C:\\App\\missing\\deeper", false, false},
      {"C:\\App\\f.txt", false, true},        {"C:\\App\\link", true, true},
      {deep, true, true},                     {"sub", false, true},
  };
  for (const auto& c : cases) {
    const std::size_t mark = fake::operationLog().size();
    EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
    EXPECT_EQ(callsSince(mark, "setCurrentDirectory") > 0, c.entered) << c.path;
  }
}

// A new folder costs one creation and no test after it; the parents are
// looked at once each.
TEST_F(InstallSystemCalls, CreatingAFolderTreeTestsEachLevelOnce) {
  const std::size_t mark = fake::operationLog().size();
  ASSERT_TRUE(CreateFolderTree("C:\\App\\a\\b\\c"));
  EXPECT_TRUE(fake::isFolder("C:\\App\\a\\b\\c"));
  EXPECT_EQ(callsSince(mark, "createDirectory"), 3);
  EXPECT_EQ(callsSince(mark, "setCurrentDirectory"), 0);
  // c, b, a (missing), then the installation folder (there).
  EXPECT_EQ(callsSince(mark, "getFileAttributes"), 4);
}

TEST_F(InstallSystemCalls, OutsideExtractionEveryFileChecksItsFolder) {
  const std::string bytes = "x";
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\sub\\a.txt")));
  fake::reset();
  fake::makeFolder(installDir);
  // The folder went away between the calls: it is made again.
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\sub\\b.txt")));
  EXPECT_EQ(fake::fileContent("C:\\App\\sub\\b.txt"), bytes);
}

TEST_F(InstallSystemCalls, AFolderThatCouldNotBeMadeIsTriedAgainForTheNextFile) {
  const std::string bytes = "x";
  RememberPreparedFolders(true);
  fake::failOnExactly("createDirectory", "C:\\App\\sub", plat::kErrorAccessDenied, 1);
  EXPECT_FALSE(InstallFile(record(bytes), target("C:\\App\\sub\\a.txt")));
  EXPECT_NE(errorText.find("Not installed: C:\\App\\sub\\a.txt"), std::string::npos) << errorText;
  ASSERT_TRUE(InstallFile(record(bytes), target("C:\\App\\sub\\b.txt")));
  EXPECT_EQ(fake::fileContent("C:\\App\\sub\\b.txt"), bytes);
}

// --- Progress ----------------------------------------------------------------------

std::vector<int>* positions = nullptr;
int filesHandedOver = 0;
bool acceptFile(const FileRecord&, const FileTarget&) {
  ++filesHandedOver;
  return true;
}

TEST_F(InstallSystemCalls, TheBarMovesOncePerPercentageOverManyFiles) {
  std::vector<builder::InputFile> files(1000);
  for (std::size_t i = 0; i < files.size(); ++i) {
    files[i].FileName = "f" + std::to_string(i);
    files[i].bytes = std::string(i % 13, 'a');
  }
  builder::DataAreaOptions options;
  options.level = builder::PackLevel::Fast;
  builder::DataArea built;
  std::string error;
  ASSERT_TRUE(builder::buildDataArea(files, options, &built, &error)) << error;

  std::vector<int> seen;
  positions = &seen;
  dataAreaUi = DataAreaUi();
  dataAreaUi.setProgressPosition = [](int percent) { positions->push_back(percent); };
  // The throttled file line is brought up to date once, after the last file.
  static std::vector<int> pendingShownAfter;
  pendingShownAfter.clear();
  dataAreaUi.showPendingStatus = [] { pendingShownAfter.push_back(filesHandedOver); };
  AssembledDataArea area;
  area.view = reinterpret_cast<const std::uint8_t*>(built.bytes.data());
  area.size = static_cast<std::int32_t>(built.bytes.size());
  ExtractionContext context;
  context.fileSizes = built.fileSizes;
  context.packed = true;
  context.testChecksums = true;
  context.folders.installDir = "C:\\Product";
  context.takeFile = acceptFile;
  // Twice: the second extraction starts the bar from the beginning again.
  for (int round = 0; round < 2; ++round) {
    seen.clear();
    filesHandedOver = 0;
    ASSERT_EQ(extractFilesFrom(area, context), 0);
    EXPECT_EQ(pendingShownAfter.back(), 1000);
    std::vector<int> expected;
    for (int p = 28; p <= 28 + (999 * 62) / 1000; ++p) expected.push_back(p);
    EXPECT_EQ(seen, expected);
  }
  EXPECT_EQ(pendingShownAfter.size(), 2u);
  dataAreaUi = DataAreaUi();
}

}  // namespace
