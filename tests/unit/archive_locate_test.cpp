// Locating the archive in the running executable, on the fake platform: the
// file is read through the file layer, the header from the mapped image.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_errors.h"
#include "archive/locate.h"
#include "archive/pe_section.h"
#include "archive/uninstaller_image.h"
#include "archive_synthetic_pe.h"
#include "platform/fake/fake.h"
#include "report/errors.h"

namespace {

// Differs from the section's file offset, 0xC00 in these tests, so that mixing up the mapped
// address and the file offset shows.
constexpr std::uint32_t kSetupVirtualAddress = 0x9000;
const char kExe[] = "C:\\Setup\\setup.exe";

std::string word(std::uint32_t w) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(w >> (8 * i)));
  return s;
}

// The words must agree with what follows them: the third, 5, is the length of SETTS, and the
// seventh, 2, counts the file sizes 3 and 4. Changing one side alone shifts the parsed settings
// and dataStart.
std::string archiveBytes(std::uint32_t magic = kArchiveMagic, std::int32_t version = 2000) {
  std::string s = word(magic) + word(static_cast<std::uint32_t>(version)) + word(5) + word(0xC0FFEE) + word(0) +
                  word(100) + word(2) + word(7) + word(0);
  s += word(3) + word(4);
  s += "SETTS";
  s += "DATAAREA";
  s.resize(0x400, '\0');
  return s;
}

class LocateArchive : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
  // locateArchive leaves the executable open in the global archiveLocation, so it has to be closed
  // between tests.
  void TearDown() override { archiveLocation.ownFile.Close(); }

  // Puts an executable with the archive into the file system and maps it.
  synthetic_pe::Pe install(const std::string& archive, const std::string& sectionName = ".setup") {
    // Index 3 puts the section behind .text, .data and .rsrc, which makes 4 sections, the smallest
    // count the finder accepts.
    const synthetic_pe::Pe pe =
        synthetic_pe::make(synthetic_pe::standardSections({{sectionName, archive, kSetupVirtualAddress}}, 3));
    fake::putFile(kExe, pe.bytes);
    // Below the archive the mapped image holds zeros and no PE headers, so the section table has
    // to come from the file.
    std::string image(kSetupVirtualAddress + archive.size(), '\0');
    image.replace(kSetupVirtualAddress, archive.size(), archive);
    fake::setModuleImage(image);
    return pe;
  }

  // Runs locateArchive expecting the process to end; returns the text shown.
  static std::string endingText(const std::string& ownPath) {
    try {
      locateArchive(ownPath);
    } catch (const fake::ProcessExit&) {
      return fake::messageBoxes().empty() ? std::string("(no box)") : fake::messageBoxes().back().text;
    }
    // ADD_FAILURE records the failure and goes on; FAIL() would not compile in a function that
    // returns a string.
    ADD_FAILURE() << "the process did not end";
    return std::string();
  }
};

TEST_F(LocateArchive, FillsTheLocationAndHeader) {
  const synthetic_pe::Pe pe = install(archiveBytes());
  const std::string packed = locateArchive(kExe);
  EXPECT_EQ(packed, "SETTS");
  EXPECT_TRUE(archiveLocation.ownFile.IsOpen());
  EXPECT_EQ(archiveLocation.ownFileSize, static_cast<std::int32_t>(pe.bytes.size()));
  EXPECT_EQ(archiveLocation.sectionCount, 4);
  EXPECT_EQ(archiveLocation.setupSectionIndex, 3);
  // The headers fill 0x400 bytes and the three standard sections 0x800, so the archive starts at
  // 0xC00 and the file ends at 0x1000.
  EXPECT_EQ(archiveLocation.sectionRawOffset, pe.rawOffsets[3]);
  EXPECT_EQ(archiveLocation.sectionRawSize, 0x400);
  EXPECT_EQ(archiveLocation.sectionBase, plat::getModuleBase() + kSetupVirtualAddress);
  // Nine header words, two file sizes and five bytes of settings make 49, counted from the start
  // of the section.
  EXPECT_EQ(archiveLocation.dataStart, 36 + 8 + 5);
  EXPECT_EQ(archiveCursor.offset(), archiveLocation.dataStart);
  EXPECT_EQ(archiveHeader.SettingsCheck, 0xC0FFEEu);
  EXPECT_EQ(archiveHeader.FileSizes, (std::vector<std::int32_t>{3, 4}));
}

TEST_F(LocateArchive, FallsBackToTheModuleFileName) {
  install(archiveBytes());
  EXPECT_EQ(locateArchive("C:\\Elsewhere\\missing.exe"), "SETTS");
  EXPECT_EQ(archiveLocation.ownFile.path, kExe);
}

TEST_F(LocateArchive, EndsTheProcessOnFailure) {
  install(archiveBytes());
  // Both paths must be missing here, or the fallback would open kExe.
  fake::machine().moduleFileName = "C:\\Nowhere\\setup.exe";
  const std::string text = endingText("C:\\Elsewhere\\missing.exe");
  // rfind with start 0 matches only at the beginning, which leaves the system's error number open.
  EXPECT_EQ(text.rfind("Error code 1: The installer could not open itself.\r\nFilename: C:\\Nowhere\\setup.exe\r\n"
                       "Error #",
                       0),
            0u)
      << text;

  fake::reset();
  install(archiveBytes(), ".SETUP");
  EXPECT_EQ(endingText(kExe), kNoArchiveNotice);

  fake::reset();
  install(archiveBytes(kArchiveMagic ^ 1));
  EXPECT_EQ(endingText(kExe), corruptText(kErrorArchiveMagic));

  fake::reset();
  // The version counts hundredths: 2001 is shown as 20.01.
  install(archiveBytes(kArchiveMagic, 2001));
  EXPECT_EQ(endingText(kExe), versionMismatchText(20.01, setupCaption));
}

TEST_F(LocateArchive, UninstallerImageFromTheOpenFile) {
  const synthetic_pe::Pe pe = install(archiveBytes());
  locateArchive(kExe);
  // This overload reads through the open ownFile, so locateArchive has to run first; the one below
  // reads the same bytes from memory. Flag word 0 keeps the image checksum test off, as
  // archiveBytes computes no checksum.
  const std::string image = buildUninstallerImage(archiveLocation, archiveHeader, 0, 0, std::string());
  MemoryImageReader reader(pe.bytes.data(), pe.bytes.size());
  UninstallerImageInput input;
  input.ownFileSize = archiveLocation.ownFileSize;
  input.section = archiveLocation;
  std::string expected;
  ASSERT_EQ(buildUninstallerImage(&reader, input, &expected), 0);
  EXPECT_EQ(image, expected);

  // With the checksum test on and a wrong ImageChecksum, the run ends.
  ArchiveHeader wrong = archiveHeader;
  wrong.ImageChecksum ^= 1;
  try {
    buildUninstallerImage(archiveLocation, wrong, 0x1, 0, std::string());
    ADD_FAILURE() << "the process did not end";
  } catch (const fake::ProcessExit&) {
    EXPECT_EQ(fake::messageBoxes().back().text, corruptText(kErrorImageChecksum));
  }
}

}  // namespace
