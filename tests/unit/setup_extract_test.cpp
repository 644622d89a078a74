// `inspect --extract`: files come out of a finished setup and its volumes
// with the bytes they went in with.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// Gives each test a folder of its own below the system's temporary folder. The setup and its
// volumes lie directly in dir, and the tests extract into dir/out, so anything written beside out
// can be noticed.
class SetupExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vorlune_extract_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name is built from the seed and the test name and can come up again, so remains of a run
    // that was broken off are removed first.
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A file that cannot be read fails the test with the reader's message, but the bytes are still
  // returned and the test goes on.
  std::string read(const fs::path& path) {
    std::string bytes, error;
    EXPECT_TRUE(builder::readWholeFile(path.string(), &bytes, &error)) << error;
    return bytes;
  }

  // Writes setup.exe (and its volumes) into dir.
  void writeProduct(const std::vector<builder::InputFile>& files, std::int64_t setupCapacity,
                    std::int64_t volumeMaximum) {
    // Packs the files into one data area, cuts it into the part for setup.exe and the volumes, and
    // builds the setup around its part. The tests pass -1 where they set no limit. An ASSERT that
    // fails in here leaves only this function, so the calling test carries on.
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
    // The same 77 that splitDataArea was given for the volumes. Extraction refuses a volume whose
    // sequence word does not fit, so the two numbers must change together.
    settings.VolumeSequence = 77;
    settings.UninstallSubdir = "uninstall";
    // The flags have to describe the area as it was built: packed, and with the checksum that is
    // handed over below.
    settings.ProductFlags.setWord1(kWord1PackedData, true);
    settings.ProductFlags.setWord2(kWord2TestDataChecksums, true);
    builder::ArchiveInput input;
    // fullSettings has 1 here. The change must come before writeSettings, which turns the record
    // into bytes.
    settings.ReadDataFromFile = 0;
    ASSERT_TRUE(writeSettings(settings, &input.settingsBlock, &error)) << error;
    input.fileSizes = area.fileSizes;
    input.dataArea = split.inSetup;
    // The size of the whole area, volumes included, whereas dataArea holds just the part that
    // stays inside the setup.
    input.dataSize = static_cast<std::int64_t>(area.bytes.size());
    input.hasDataChecksum = true;
    input.dataChecksum = area.checksum;
    input.level = builder::PackLevel::Fast;
    std::string setup;
    builder::ArchiveSummary summary;
    ASSERT_TRUE(builder::writeSetup(test_stub::make(), input, &setup, &summary, &error)) << error;
    ASSERT_TRUE(builder::writeWholeFile((dir / "setup.exe").string(), setup, &error)) << error;
    // The setup counts as the first piece, so volumes[0] is written as number 2, DEMO2.ZOR.
    for (std::size_t v = 0; v < split.volumes.size(); ++v)
      ASSERT_TRUE(builder::writeWholeFile((dir / builder::volumeFileName("DEMO", static_cast<int>(v) + 2)).string(),
                                          split.volumes[v], &error));
  }

  fs::path dir;
};

// Five files of 900 bytes, each finding its folder in a different way. The generator has a fixed
// seed, so the bytes are the same in each run.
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
  // Some 4500 bytes that hardly pack meet 700 bytes in the setup and at most 1000 in a volume, so
  // at least DEMO2 and DEMO3 are needed.
  writeProduct(files, 700, 1000);
  ASSERT_TRUE(fs::exists(dir / "DEMO2.ZOR"));
  ASSERT_TRUE(fs::exists(dir / "DEMO3.ZOR"));
  builder::ExtractionResult result;
  std::string error;
  ASSERT_TRUE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &result, &error)) << error;
  // The file without a kind and the one of kind 5 land in InstallDir, kind 1 in SharedDir. A
  // folder variable becomes a folder of that name, and kFileInDataFolder adds the UninstallSubdir
  // of the settings, "uninstall".
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "readme.txt"), files[0].bytes);
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "bin" / "tool.exe"), files[1].bytes);
  EXPECT_EQ(read(dir / "out" / "SharedDir" / "shared.dll"), files[2].bytes);
  EXPECT_EQ(read(dir / "out" / "AppDataDir" / "Demo" / "old.dat"), files[3].bytes);
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "uninstall" / "notes.txt"), files[4].bytes);
  EXPECT_NE(result.listing.find("bin\\tool.exe  900 bytes"), std::string::npos);
  EXPECT_TRUE(result.refused.empty());
}

// Names in the setup are code page 1252; on this side they are UTF-8, on
// disk and in the listing.
TEST_F(SetupExtract, NamesComeOutInUtf8) {
  builder::InputFile f;
  f.FileName = "M\xFC" "ller\\Caf\xE9 \x80.txt";
  f.bytes = "x";
  writeProduct({f}, -1, -1);
  builder::ExtractionResult result;
  std::string error;
  ASSERT_TRUE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &result, &error)) << error;
  // FC becomes C3 BC and E9 becomes C3 A9. The byte 80 is the euro sign in code page 1252 and
  // becomes E2 82 AC; treating the name as Latin-1 would give C2 80 instead.
  EXPECT_EQ(read(dir / "out" / "InstallDir" / "M\xC3\xBCller" / "Caf\xC3\xA9 \xE2\x82\xAC.txt"), "x");
  EXPECT_NE(result.listing.find("M\xC3\xBCller\\Caf\xC3\xA9 \xE2\x82\xAC.txt  1 bytes"), std::string::npos)
      << result.listing;
}

TEST_F(SetupExtract, WrongOrMissingVolumeIsNamed) {
  // With no limit on the volume size, everything beyond the first 700 bytes goes into the single
  // volume DEMO2.ZOR.
  writeProduct(demoFiles(), 700, -1);
  std::string bytes = read(dir / "DEMO2.ZOR");
  // The volume begins with its sequence word, so changing the first byte by one is enough to make
  // it belong to another setup.
  bytes[0] = static_cast<char>(bytes[0] + 1);
  std::string error;
  builder::ExtractionResult result;
  ASSERT_TRUE(builder::writeWholeFile((dir / "DEMO2.ZOR").string(), bytes, &error));
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &result, &error));
  EXPECT_NE(error.find("sequence word"), std::string::npos) << error;
  fs::remove(dir / "DEMO2.ZOR");
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), (dir / "out").string(), &result, &error));
  EXPECT_NE(error.find("DEMO2.ZOR"), std::string::npos) << error;
}

// Every entry below the folder, links as links, with the bytes of files.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  // Maps each path relative to root to what stands there, so comparing two maps shows added,
  // removed and changed entries alike.
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    std::string what;
    // This test has to come first and look at the link itself, because is_directory follows links
    // and would report a linked folder as a plain one. The iterator does not enter linked folders
    // by default.
    if (fs::is_symlink(it->symlink_status())) what = "link to " + fs::read_symlink(p).string();
    else if (it->is_directory()) what = "folder";
    else {
      std::string error;
      builder::readWholeFile(p.string(), &what, &error);
    }
    entries[fs::relative(p, root).string()] = what;
  }
  return entries;
}

// A hostile setup: names that climb, start again from a root, name drives,
// network paths or devices, and links and files already in the extraction
// folder that would redirect a write. Each is refused with its reason, the
// good files beside them still come out, and outside the extraction folder
// nothing changes.
TEST_F(SetupExtract, HostileNamesNeverWriteOutsideTheFolder) {
  const fs::path out = dir / "out";
  const fs::path outside = dir / "outside";  // what links inside the folder point to
  fs::create_directories(outside);
  std::string error;
  ASSERT_TRUE(builder::writeWholeFile((outside / "victim.txt").string(), "theirs", &error));
  ASSERT_TRUE(builder::writeWholeFile((outside / "hard.txt").string(), "theirs", &error));
  fs::create_directories(out / "InstallDir");
  // The links stand exactly where files of the setup want to go: one as a folder on the way, one
  // as the file itself, and FontDir as the base folder for kind 4.
  fs::create_directory_symlink(outside, out / "InstallDir" / "linked");
  fs::create_symlink(outside / "victim.txt", out / "InstallDir" / "victim.txt");
  // The target does not exist, so a check that follows the link finds nothing there. Writing
  // through it would create new.txt in the outside folder.
  fs::create_symlink(outside / "new.txt", out / "InstallDir" / "dangling.txt");
  fs::create_directory_symlink(outside, out / "FontDir");
  // A hard link looks like any ordinary file and is not refused. The new bytes must appear under
  // this name while the copy outside keeps "theirs", so the old entry has to be replaced and not
  // written into.
  fs::create_hard_link(outside / "hard.txt", out / "InstallDir" / "hard.txt");
  ASSERT_TRUE(builder::writeWholeFile((out / "InstallDir" / "plain").string(), "a file", &error));
  fs::create_directories(out / "InstallDir" / "taken");
  // An absolute part that would land in `outside`, where a write is seen.
  const std::string escape = "x\\" + (outside / "escape.txt").string();

  struct Case {
    std::string fileName;
    std::string folder;       // DestinationFolder
    std::int32_t kind;        // DestinationKind
    std::string reason;       // expected in the refusal; empty: extracted
    std::string extractedAt;  // below out
  };
  // A ".." in a file name is refused, but the folder of a record may climb: "..\Sibling\" starts
  // at InstallDir and ends at Sibling, still below out. A drive letter becomes a folder, so
  // "C:\Other\" ends up as C/Other, and "D:tools\", which has no root, as D/InstallDir/tools.
  const Case cases[] = {
      {"..\\x", "", 0, "a \"..\" part", ""},
      {"a\\..\\..\\x", "", 0, "a \"..\" part", ""},
      {"a/../../x", "", 0, "a \"..\" part", ""},
      {"x\\/abs/escape.txt", "", 0, "an absolute part", ""},
      {escape, "", 0, "an absolute part", ""},
      {"/abs", "", 0, "an absolute part", ""},
      {"\\\\server\\share\\x", "", 0, "an absolute part", ""},
      {"C:\\x", "", 0, "a drive or stream part (\"C:\")", ""},
      {"C:x", "", 0, "a drive or stream part (\"C:x\")", ""},
      {"file.txt:stream", "", 0, "a drive or stream part", ""},
      {"NUL.txt", "", 0, "a Windows device name", ""},
      {"a\\...\\x", "", 0, "only dots and blanks", ""},
      {"bad\x01name", "", 0, "a control character", ""},
      {"folder\\", "", 0, "no file name", ""},
      {"slash.txt", "/:\\etc\\", 0, "a drive that is not a letter", ""},
      {"unc.txt", "\\\\server\\share\\", 0, "a network path", ""},
      {"device.txt", "\\\\?\\C:\\x\\", 0, "a device path", ""},
      {"up.txt", "%..%\\x\\", 0, "a \"..\" part", ""},
      {"linked\\planted.txt", "", 0, "InstallDir/linked is a symbolic link", ""},
      {"victim.txt", "", 0, "InstallDir/victim.txt is a symbolic link", ""},
      {"dangling.txt", "", 0, "InstallDir/dangling.txt is a symbolic link", ""},
      {"font.ttf", "", 4, "FontDir is a symbolic link", ""},
      {"plain\\inner.txt", "", 0, "InstallDir/plain is a file where a folder is needed", ""},
      {"taken", "", 0, "InstallDir/taken is a folder where the file goes", ""},
      // Good names, nested with either separator, still come out where the
      // installer would put them.
      {"bin\\tool.exe", "", 0, "", "InstallDir/bin/tool.exe"},
      {"deep/er\\nested.txt", "", 0, "", "InstallDir/deep/er/nested.txt"},
      {"a\\.\\dot.txt", "", 0, "", "InstallDir/a/dot.txt"},
      {"\\lead.txt", "", 0, "", "InstallDir/lead.txt"},
      {"drive.txt", "C:\\Other\\", 0, "", "C/Other/drive.txt"},
      {"sibling.txt", "..\\Sibling\\", 0, "", "Sibling/sibling.txt"},
      // Folders of a record's own: relative to the installation folder (the
      // shared folder for kind 1), from the installation drive's root, and
      // the same folders on another drive.
      {"own.txt", "data\\", 0, "", "InstallDir/data/own.txt"},
      {"own-shared.txt", "data\\", 1, "", "SharedDir/data/own-shared.txt"},
      {"root.txt", "\\abs\\", 0, "", "abs/root.txt"},
      {"other-drive.txt", "D:tools\\", 0, "", "D/InstallDir/tools/other-drive.txt"},
      {"hard.txt", "", 0, "", "InstallDir/hard.txt"},
  };
  std::vector<builder::InputFile> files;
  for (const Case& c : cases) {
    builder::InputFile f;
    f.FileName = c.fileName;
    f.DestinationFolder = c.folder;
    f.DestinationKind = c.kind;
    // The bytes name their own file, so two files extracted to each other's place would be
    // noticed.
    f.bytes = "bytes of " + c.fileName;
    files.push_back(f);
  }
  writeProduct(files, -1, -1);
  // Taken when the links and the setup are in place and before the extraction, so that any
  // difference later comes from extractSetup.
  const auto outsideBefore = snapshot(outside);

  builder::ExtractionResult result;
  // False because files were refused, yet result is filled and the remaining files are written,
  // which the loop below relies on.
  EXPECT_FALSE(builder::extractSetup((dir / "setup.exe").string(), out.string(), &result, &error));
  std::size_t refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName + " in \"" + c.folder + "\"");
    const builder::RefusedFile* refused = nullptr;
    // Refusals are found by the stored name, so each fileName in the table must be unique.
    for (const builder::RefusedFile& r : result.refused)
      if (r.name == c.fileName) refused = &r;
    if (c.reason.empty()) {
      // The message is evaluated only when the check fails, which means refused is not null, so
      // reading through it is fine here.
      EXPECT_EQ(refused, nullptr) << refused->target << ": " << refused->reason;
      EXPECT_EQ(read(out / c.extractedAt), "bytes of " + c.fileName);
      continue;
    }
    ++refusals;
    // An ASSERT, because the next line reads through the pointer.
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(refused->reason.find(c.reason), std::string::npos) << refused->reason;
  }
  // Catches a refusal reported twice or under a name that is not in the table, which the loop
  // would miss.
  EXPECT_EQ(result.refused.size(), refusals);
  // With the table above this reads "24 of 35 files were not extracted".
  EXPECT_NE(error.find(std::to_string(refusals) + " of " + std::to_string(files.size()) + " files were not extracted"),
            std::string::npos)
      << error;
  EXPECT_EQ(snapshot(outside), outsideBefore);
  // The keys are relative to dir, so this asks for an escape.txt directly beside out, a place that
  // the snapshot of outside does not cover.
  EXPECT_EQ(snapshot(dir).count("escape.txt"), 0u);
  // The links are left as they were.
  EXPECT_EQ(fs::read_symlink(out / "InstallDir" / "victim.txt"), outside / "victim.txt");
}

}  // namespace
