// The run's sink for the files of the data area: each file goes to the
// shared-file lists and then through the file rules.
#include "actions/extract_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/install_file.h"
#include "actions/shared_files.h"
#include "archive/archive_state.h"
#include "builder/data_writer.h"
#include "tests/unit/actions_fixture.h"

namespace {

// The install rule of FileFlags that writes a file only where none is.
constexpr std::int32_t kInstallOnlyIfMissing = 12;

class ExtractFiles : public ActionsTest {
 protected:
  void SetUp() override {
    fake::reset();
    ActionsTest::SetUp();
    settings.SharedPath = "C:\\Shared";
    settings.UninstallSubdir = "Uninstall";
    fake::makeFolder("C:\\Shared");
    sharedList.clear();
    comServers.clear();
    typeLibraries.clear();
    RememberPreparedFolders(false);
  }
  void TearDown() override {
    archiveHeader = ArchiveHeader();
    sharedList.clear();
    fake::reset();
  }

  static builder::InputFile file(const std::string& name, std::int32_t kind, std::int32_t flags,
                                 const std::string& bytes) {
    builder::InputFile f;
    f.FileName = name;
    f.DestinationKind = kind;
    f.FileFlags = flags;
    f.bytes = bytes;
    return f;
  }

  // Builds the area of `files` unpacked and extracts it as the run does.
  void extract(const std::vector<builder::InputFile>& files) {
    builder::DataAreaOptions options;
    options.packed = false;
    builder::DataArea built;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(files, options, &built, &error)) << error;
    archiveHeader.FileSizes = built.fileSizes;
    AssembledDataArea area;
    area.view = reinterpret_cast<const std::uint8_t*>(built.bytes.data());
    area.size = static_cast<std::int32_t>(built.bytes.size());
    extractFiles(&area);
    EXPECT_EQ(area.size, 0);
    EXPECT_EQ(area.view, nullptr);
  }
};

TEST_F(ExtractFiles, WritesEachFileAtItsTargetAndListsTheSharedOnes) {
  extract({file("app.txt", 0, 0, "app"), file("lib.dll", 1, 0, "lib")});
  EXPECT_EQ(fake::fileContent("C:\\App\\app.txt"), "app");
  EXPECT_EQ(fake::fileContent("C:\\Shared\\lib.dll"), "lib");
  EXPECT_EQ(sharedList, std::vector<std::string>({"C:\\Shared\\lib.dll" + SharedFileMarker(1, false)}));
  EXPECT_EQ(errorText, "");
}

TEST_F(ExtractFiles, ASharedFileKeptOnTheMachineIsCountedAllTheSame) {
  fake::putFile("C:\\Shared\\lib.dll", "older");
  extract({file("lib.dll", 1, kInstallOnlyIfMissing, "lib")});
  EXPECT_EQ(fake::fileContent("C:\\Shared\\lib.dll"), "older");
  EXPECT_EQ(sharedList, std::vector<std::string>({"C:\\Shared\\lib.dll" + SharedFileMarker(1, false)}));
}

}  // namespace
