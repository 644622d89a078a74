// `inspect --extract`: files come out of a finished setup and its volumes
// with the bytes they went in with.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "archive/flags.h"
#include "archive/settings.h"
#include "builder/archive_writer.h"
#include "builder/data_writer.h"
#include "builder/file_io.h"
#include "builder/settings_writer.h"
#include "builder/setup_extract.h"
#include "encoder_test_stub.h"
#include "settings_test_blocks.h"

namespace {

namespace fs = std::filesystem;

class SetupExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vorlune_extract_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string read(const fs::path& path) {
    std::string bytes, error;
    EXPECT_TRUE(builder::readWholeFile(path.string(), &bytes, &error)) << error;
    return bytes;
  }

  // Writes setup.exe (and its volumes) into dir.
  void writeProduct(const std::vector<builder::InputFile>& files, std::int64_t setupCapacity,
                    std::int64_t volumeMaximum) {
    builder::DataAreaOptions options;
    options.chunkSize = 1024;
    options.level = builder::PackLevel::Fast;
    builder::DataArea area;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;
    builder::VolumeSplit split;
    ASSERT_TRUE(builder::splitDataArea(area.bytes, setupCapacity, volumeMaximum, 77, &split, &error)) << error;

    Settings settings = settings_test::fullSettings();
    settings.ProductName = "Demo";
    settings.VolumeBaseName = "DEMO";
    settings.VolumeSequence = 77;
    settings.UninstallSubdir = "uninstall";
    settings.ProductFlags.setWord1(kWord1PackedData, true);
    settings.ProductFlags.setWord2(kWord2TestDataChecksums, true);
    builder::ArchiveInput input;
    settings.ReadDataFromFile = 0;
    ASSERT_TRUE(writeSettings(settings, &input.settingsBlock, &error)) << error;
    input.fileSizes = area.fileSizes;
    input.dataArea = split.inSetup;
    input.dataSize = static_cast<std::int64_t>(area.bytes.size());
    input.hasDataChecksum = true;
    input.dataChecksum = area.checksum;
    input.level = builder::PackLevel::Fast;
    std::string setup;
    builder::ArchiveSummary summary;
    ASSERT_TRUE(builder::writeSetup(test_stub::make(), input, &setup, &summary, &error)) << error;
    ASSERT_TRUE(builder::writeWholeFile((dir / "setup.exe").string(), setup, &error)) << error;
    for (std::size_t v = 0; v < split.volumes.size(); ++v)
      ASSERT_TRUE(builder::writeWholeFile((dir / builder::volumeFileName("DEMO", static_cast<int>(v) + 2)).string(),
                                          split.volumes[v], &error));
  }

  fs::path dir;
};

std::vector<builder::InputFile> demoFiles() {
  std::vector<builder::InputFile> files(5);
  std::mt19937 random(9);  // incompressible, so the area needs volumes
  files[0].FileName = "readme.txt";
  files[1].FileName = "bin\\tool.exe";
  files[1].DestinationKind = 5;
  files[2].FileName = "shared.dll";
  files[2].DestinationKind = 1;
  files[3].FileName = "old.dat";
  files[3].DestinationFolder = "%AppDataDir%\\Demo\\";
  files[4].FileName = "notes.txt";
  files[4].FileFlags = kFileInDataFolder;
  for (std::size_t i = 0; i < files.size(); ++i)
    for (int k = 0; k < 900; ++k) files[i].bytes += static_cast<char>(random());
  return files;
}

TEST_F(SetupExtract, FilesOfTheSetupAndItsVolumes) {
  const auto files = demoFiles();
  writeProduct(files, 700, 1000);
  ASSERT_TRUE(fs::exists(dir / "DEMO2.ZOR"));
  ASSERT_TRUE(fs::exists(dir / "DEMO3.ZOR"));
  std::string listing, error;
  ASSERT_TRUE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &listing, &error)) << error;
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "readme.txt"), files[0].bytes);
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "bin" / "tool.exe"), files[1].bytes);
  EXPECT_EQ(read(dir / "out" / "SharedDir" / "shared.dll"), files[2].bytes);
  EXPECT_EQ(read(dir / "out" / "AppDataDir" / "Demo" / "old.dat"), files[3].bytes);
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "uninstall" / "notes.txt"), files[4].bytes);
  EXPECT_NE(listing.find("bin\\tool.exe  900 bytes"), std::string::npos);
}

TEST_F(SetupExtract, WrongOrMissingVolumeIsNamed) {
  writeProduct(demoFiles(), 700, -1);
  std::string bytes = read(dir / "DEMO2.ZOR");
  bytes[0] = static_cast<char>(bytes[0] + 1);
  std::string error, listing;
  ASSERT_TRUE(builder::writeWholeFile((dir / "DEMO2.ZOR").string(), bytes, &error));
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &listing, &error));
  EXPECT_NE(error.find("sequence word"), std::string::npos) << error;
  fs::remove(dir / "DEMO2.ZOR");
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &listing, &error));
  EXPECT_NE(error.find("DEMO2.ZOR"), std::string::npos) << error;
}

TEST_F(SetupExtract, TargetOutsideTheFolderIsRefused) {
  auto files = demoFiles();
  files[0].DestinationFolder = "..\\..\\escape\\";
  writeProduct(files, -1, -1);
  std::string listing, error;
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &listing, &error));
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "escape"));
}

}  // namespace
