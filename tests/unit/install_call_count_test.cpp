// How many system calls an installed file costs, counted from the fake
// platform's operation log over a whole extraction: under Wine nearly every
// one is a round trip to the server, so this count, not the machine's noise,
// shows what a change to the per-file work saved. The table is printed (run
// with --gtest_filter='InstallCallCount.*'); the checks only hold a ceiling
// that the count must not creep back above.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/rollback.h"
#include "archive/data_area.h"
#include "archive/settings.h"
#include "builder/data_writer.h"
#include "run/options.h"
#include "platform/fake/fake.h"
#include "report/install_log.h"
#include "uninstall/entries.h"

namespace {

constexpr int kFiles = 240;

struct Count {
  int total = 0;
  std::map<std::string, int> byOperation;
};

Count countSince(std::size_t from) {
  Count c;
  const auto& log = fake::operationLog();
  for (std::size_t i = from; i < log.size(); ++i) {
    ++c.total;
    ++c.byOperation[log[i].operation];
  }
  return c;
}

void print(const char* what, const Count& c) {
  std::printf("%s: %.2f calls per file\n", what, c.total / static_cast<double>(kFiles));
  for (const auto& op : c.byOperation)
    std::printf("  %-22s %6.2f\n", op.first.c_str(), op.second / static_cast<double>(kFiles));
}

class InstallCallCount : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    settings = Settings();
    settings.ProductFlags.setWord1(kWord1PackedData, true);
    logText.clear();
    errorText.clear();
    installDir = "C:\\Product";
    fake::makeFolder(installDir);
    writtenFiles.clear();
    clearUninstallEntries();
    dataAreaUi = DataAreaUi();

    // Files as a product has them: in a few folders, each with its time;
    // some in the installation folder itself.
    std::vector<builder::InputFile> files(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      builder::InputFile& f = files[static_cast<std::size_t>(i)];
      f.FileName = (i % 4 == 0 ? std::string() : "dir" + std::to_string(i / 40) + "\\") + "file" +
                   std::to_string(i) + ".dat";
      f.FileTime = {2023, 6, 1, 12, 0, i % 60};
      f.bytes = std::string(static_cast<std::size_t>(i * 37 % 5000), static_cast<char>('a' + i % 26));
    }
    builder::DataAreaOptions options;
    options.level = builder::PackLevel::Fast;
    options.chunkSize = 64 * 1024;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(files, options, &built, &error)) << error;
    area.view = reinterpret_cast<const std::uint8_t*>(built.bytes.data());
    area.size = static_cast<std::int32_t>(built.bytes.size());
    context.fileSizes = built.fileSizes;
    context.packed = true;
    context.testChecksums = true;
    context.folders.installDir = installDir;
    context.takeFile = InstallFile;
  }
  void TearDown() override { RememberPreparedFolders(false); }

  Count extract() {
    RememberPreparedFolders(true);
    const std::size_t mark = fake::operationLog().size();
    EXPECT_EQ(extractFilesFrom(area, context), 0);
    RememberPreparedFolders(false);
    EXPECT_EQ(errorText, "");
    EXPECT_EQ(writtenFiles.size(), static_cast<std::size_t>(kFiles));
    return countSince(mark);
  }

  builder::DataArea built;
  AssembledDataArea area;
  ExtractionContext context;
};

TEST_F(InstallCallCount, NewAndReplacedFiles) {
  const Count fresh = extract();
  print("new files", fresh);
  writtenFiles.clear();
  const Count again = extract();
  print("replacing earlier files", again);
  // Ceilings a little above today's figures.
  EXPECT_LE(fresh.total, kFiles * 5);
  EXPECT_LE(again.total, kFiles * 9);
}

// With the rollback journal, as the bench's product has it: each file and
// folder adds its journal line, and nothing else.
TEST_F(InstallCallCount, NewFilesWithTheRollbackJournal) {
  settings.ProductFlags.setWord2(kWord2RollBack, true);
  ASSERT_TRUE(StartRollbackJournal("Count"));
  const Count fresh = extract();
  AbandonJournal();
  print("new files, rollback journal", fresh);
  EXPECT_LE(fresh.total, kFiles * 6);
}

}  // namespace
