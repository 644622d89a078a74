// Assembling the data area on the fake machine: from the image, from the
// executable file, and from external volumes beside the executable, with
// the prompt that asks for a missing or wrong volume.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/data_area.h"
#include "archive/data_area_errors.h"
#include "platform/fake/fake.h"
#include "platform/ui.h"
#include "report/ui_hooks.h"
#include "sg_core/disk_file.h"
#include "tests/unit/data_area_bytes.h"

namespace {

using data_area_bytes::word;

// The tests run assembleDataAreaFrom on a fake file system. The first part of the area comes from
// memory or from an open executable, the rest from numbered PROD files in C:\Setup. Hooks write
// progress, statuses and prompts to global vectors, which SetUp empties before each test. onPrompt
// plays the user: it may put a volume in place before it answers, and the assembly then tries
// again. The result is compared with the fixture's area byte for byte.
std::string bytesOf(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// The default names the number, so a string that was asked for by mistake shows up in the failed
// comparison. String 26 takes the volume number and the drive letter.
std::string languageString(int number) {
  switch (number) {
    case 20: return "Cancel setup";
    case 26: return "Insert volume %d into drive %c:";
    case 27: return "Next volume";
    case 28: return "Really cancel?";
    case 30: return "That is not the right volume.";
    default: return "string " + std::to_string(number);
  }
}

// The hooks below capture nothing, so what they record has to live at namespace scope.
std::vector<int> positions;
std::vector<int> statuses;
std::vector<std::string> prompts;
// A std::function, so a test can capture its fixture and a counter. Left empty, every prompt is
// answered with OK.
std::function<bool(const std::string&)> onPrompt;

class DataAreaVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    positions.clear();
    statuses.clear();
    prompts.clear();
    onPrompt = nullptr;
    reportLanguageString = languageString;
    dataAreaUi = DataAreaUi();
    dataAreaUi.setProgressPosition = [](int p) { positions.push_back(p); };
    dataAreaUi.showStatus = [](int n) { statuses.push_back(n); };
    // The term i / 13 breaks the repeat that i * 7 alone would have every 256 bytes: byte 0 is 0,
    // byte 256 is 1792 + 19, which is stored as 19. Data put 256 bytes off is therefore noticed.
    for (int i = 0; i < 1000; ++i) area += static_cast<char>(i * 7 + i / 13);
  }
  void TearDown() override {
    dataAreaUi = DataAreaUi();
    reportLanguageString = nullptr;
  }
  // Called only by tests that want to script the prompt; without this hook the question appears as
  // a message box of the fake machine.
  void useHookPrompt() {
    dataAreaUi.askOkCancel = [](const std::string& text, const std::string& caption) {
      prompts.push_back(caption + "|" + text);
      return onPrompt ? onPrompt(text) : true;
    };
  }

  // The image holds the first `have` bytes; volumes are in C:\Setup.
  DataAreaSource imageSource(std::int64_t have) {
    DataAreaSource source;
    // Size and checksum describe the whole area, not just the part in the image, so the check
    // covers the volumes too.
    source.dataSize = static_cast<std::int32_t>(area.size());
    source.dataChecksum = ArchiveChecksum(area);
    source.image = reinterpret_cast<const std::uint8_t*>(area.data());
    source.imageHave = have;
    source.volumeFolder = "C:\\Setup";
    source.volumeBaseName = "PROD";
    // PROD2 must begin with this number and PROD3 with the next one, 42.
    source.volumeSequence = 41;
    return source;
  }

  std::string area;
};

TEST_F(DataAreaVolumes, WholeAreaInTheImageIsUsedInPlace) {
  AssembledDataArea out;
  // The image offers 1050 bytes for an area of 1000. Since nothing has to be joined, the view must
  // point into the image, the buffer stay empty and the size leave out the surplus.
  ASSERT_EQ(assembleDataAreaFrom(imageSource(static_cast<std::int64_t>(area.size()) + 50), &out), 0);
  EXPECT_EQ(out.view, reinterpret_cast<const std::uint8_t*>(area.data()));
  EXPECT_TRUE(out.buffer.empty());
  EXPECT_EQ(out.size, 1000);
  EXPECT_EQ(positions, (std::vector<int>{21, 25}));
  EXPECT_EQ(statuses, (std::vector<int>{62, 54}));
}

TEST_F(DataAreaVolumes, WrongChecksumIsRefused) {
  DataAreaSource source = imageSource(1000);
  // One flipped bit in the expected value; the data itself is complete, so only the comparison can
  // fail.
  source.dataChecksum ^= 1;
  AssembledDataArea out;
  EXPECT_EQ(assembleDataAreaFrom(source, &out), kErrorDataChecksum);
}

TEST_F(DataAreaVolumes, TwoVolumesBesideTheExecutable) {
  // The image gives 400 bytes, PROD2 the next 350 and PROD3 the last 250.
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(400, 350));
  fake::putFile("C:\\Setup\\PROD3.ZOR", word(42) + area.substr(750));
  fake::makeFolder("C:\\Elsewhere");
  // This file has the right name and sequence word but wrong content, so the result is only right
  // if volumes are taken from volumeFolder.
  fake::putFile("C:\\Elsewhere\\PROD2.ZOR", word(41) + std::string(600, 'x'));
  useHookPrompt();
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(400), &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);
  EXPECT_TRUE(prompts.empty());
  // 3 + (done x 17) / DataSize before each volume.
  EXPECT_EQ(positions, (std::vector<int>{3 + 400 * 17 / 1000, 3 + 750 * 17 / 1000, 21, 25}));
  EXPECT_EQ(fake::openHandleCount(), 0u);
}

TEST_F(DataAreaVolumes, WrongSequenceWordIsRefusedThenTheRightVolumeAccepted) {
  // Complete data under sequence word 40 where 41 is due, so the word alone causes the refusal.
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(40) + area.substr(400));
  useHookPrompt();
  // Swaps the volume before it answers OK; the next try has to open the file anew to see it.
  onPrompt = [this](const std::string&) {
    fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(400));
    return true;
  };
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(400), &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);
  EXPECT_EQ(prompts, (std::vector<std::string>{
                         "Next volume|That is not the right volume.\r\n\r\nInsert volume 2 into drive C:"}));
}

TEST_F(DataAreaVolumes, MissingVolumeIsAskedFor) {
  useHookPrompt();
  int asked = 0;
  onPrompt = [this, &asked](const std::string&) {
    // The first OK changes nothing, which forces a second question; only then does the volume
    // appear.
    if (++asked == 2) fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(10));
    return true;
  };
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(10), &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Next volume|Insert volume 2 into drive C:");
  // Every failed try counts, so from the second question on the refusal
  // comes first even though no file was found.
  EXPECT_EQ(prompts[1], "Next volume|That is not the right volume.\r\n\r\nInsert volume 2 into drive C:");
}

TEST_F(DataAreaVolumes, VolumeOfFourBytesIsRefused) {
  // The sequence word is right but no data follows. The replacement has 5 bytes, the word and the
  // one byte still needed.
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(41));
  useHookPrompt();
  onPrompt = [this](const std::string&) {
    fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(999));
    return true;
  };
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(999), &out), 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("not the right volume"), std::string::npos);
}

TEST_F(DataAreaVolumes, SurplusOfAVolumeIsNotRead) {
  // The volume has 13 bytes more than the area needs; reading stops at dataSize.
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(500) + "surplus bytes");
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(500), &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);
}

TEST_F(DataAreaVolumes, FailedVolumeReadIsError50) {
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(500));
  fake::failOn("readFile", "PROD2.ZOR", 23, -1, 1);  // the sequence word reads, the data does not
  AssembledDataArea out;
  // Once the sequence word has been accepted, a failed read ends the assembly with an error
  // instead of another prompt.
  EXPECT_EQ(assembleDataAreaFrom(imageSource(500), &out), kErrorVolumeRead);
}

TEST_F(DataAreaVolumes, CancelConfirmedEndsTheRun) {
  // Answers in order: Cancel to the volume question, Yes to the confirmation.
  fake::answerMessageBoxes({plat::kIdCancel, plat::kIdYes});
  AssembledDataArea out;
  // The fake turns the end of the process into an exception, so the call does not return a code.
  EXPECT_THROW(assembleDataAreaFrom(imageSource(500), &out), fake::ProcessExit);
  const auto& boxes = fake::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Next volume");
  EXPECT_EQ(boxes[0].text, "Insert volume 2 into drive C:");
  // The low four bits of the style choose the buttons; icon and other flags are left out of the
  // comparison.
  EXPECT_EQ(boxes[0].style & 0xF, plat::kMbOkCancel);
  EXPECT_EQ(boxes[1].text, "Really cancel?");
  EXPECT_EQ(boxes[1].caption, "Cancel setup");
}

TEST_F(DataAreaVolumes, CancelNotConfirmedAsksAgain) {
  useHookPrompt();
  int asked = 0;
  onPrompt = [this, &asked](const std::string&) {
    if (++asked == 2) fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(500));
    return asked != 1;  // Cancel first, then OK
  };
  // The confirmation is a message box even when the volume prompt goes through the hook. No leads
  // back to the prompt.
  fake::answerMessageBoxes({plat::kIdNo});
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(500), &out), 0);
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(fake::messageBoxes().size(), 1u);
  EXPECT_EQ(fake::messageBoxes()[0].text, "Really cancel?");
}

TEST_F(DataAreaVolumes, FromTheExecutableFile) {
  fake::putFile("C:\\Setup\\setup.exe", std::string(300, 'h') + area.substr(0, 600));
  fake::putFile("C:\\Setup\\PROD2.ZOR", word(41) + area.substr(600));
  DiskFile file;
  ASSERT_EQ(file.Open("C:\\Setup\\setup.exe", kModeReadShared), 0);
  // The image gives nothing here. The first 600 bytes come from the executable, after 300 bytes
  // that are not part of the area.
  DataAreaSource source = imageSource(0);
  source.fromFile = true;
  source.file = &file;
  source.fileOffset = 300;
  source.fileHave = 600;
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(source, &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);

  // A file part longer than the area: only DataSize bytes are read.
  fake::putFile("C:\\Setup\\setup.exe", std::string(300, 'h') + area + "tail");
  ASSERT_EQ(file.Open("C:\\Setup\\setup.exe", kModeReadShared), 0);
  // 1000 area bytes plus the 4 of "tail". The area is complete without a volume, and out, used
  // before, must hold only the new result.
  source.fileHave = 1004;
  ASSERT_EQ(assembleDataAreaFrom(source, &out), 0);
  EXPECT_EQ(bytesOf(out.buffer), area);

  fake::failOn("readFile", "setup.exe", 23);
  // A failed read of the executable has its own code, different from that of a failed volume.
  EXPECT_EQ(assembleDataAreaFrom(source, &out), kDataReadFailed);
}

TEST_F(DataAreaVolumes, EmptyAreaNeedsNoVolume) {
  // Cleared before imageSource runs, so that the size and checksum are those of an empty area.
  area.clear();
  AssembledDataArea out;
  ASSERT_EQ(assembleDataAreaFrom(imageSource(0), &out), 0);
  EXPECT_EQ(out.size, 0);
}

}  // namespace
