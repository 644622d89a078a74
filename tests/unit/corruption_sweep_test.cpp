// Damaged setups: every single byte of a small setup's archive area (the
// .setup section) is changed in turn, and a sample of two bytes at once, and
// the changed setup is read the whole way an installation reads it: the
// section, the header, the settings, the data area with its checksum, every
// file record, and the uninstaller image. Each change must end in the
// corrupt-installer report with an error number, in the version message, in
// the prompt for a volume, or in exactly the installation of the original;
// and no file may be handed to the file rules before the data area's
// checksum passed. A summary of the outcomes is printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_cursor.h"
#include "archive/data_area.h"
#include "archive/descramble.h"
#include "archive/flags.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/uninstaller_image.h"
#include "archive/unpack.h"
#include "builder/archive_writer.h"
#include "builder/data_writer.h"
#include "builder/settings_writer.h"
#include "encoder_test_stub.h"
#include "platform/fake/fake.h"
#include "settings_test_blocks.h"

namespace {

// --- One reading of a setup, in memory ------------------------------------

class PlainEnvironment final : public SettingsEnvironment {
 public:
  // The environment answers with constants and touches no machine, so two readings can differ only
  // through the bytes of the setup.
  void createBackgroundWindow(const Settings&) override {}
  bool disableFsRedirection() override { return false; }
  std::string sharedFolderBase(bool) override { return "C:\\Program Files\\Common Files"; }
  std::string installFolderBase(bool) override { return "C:\\Program Files"; }
  std::string windowsFolder() override { return "C:\\Windows"; }
  // Variables stay unexpanded, so a changed variable name remains visible in the settings.
  std::string expandFolderVariables(const std::string& text) override { return text; }
  std::string resolveRelative(const std::string& path, const std::string& base) override {
    return base + "\\" + path;
  }
};

// What the installation made of the setup: every file with its target and
// every record field, in order.
struct Installed {
  std::string target;
  // Holds a copy of the record's fields. The file's bytes are kept apart below, because the record
  // itself only points at them.
  FileRecordFields fields;
  std::string bytes;
};

// Compares two readings file by file, in order, so the same files in another order count as
// different. A field added to FileRecordFields has to be added here as well, or a change to it
// would pass as identical.
bool sameInstallation(const std::vector<Installed>& a, const std::vector<Installed>& b) {
  // Has to come first: the loop indexes both lists with one counter.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const FileRecordFields& x = a[i].fields;
    const FileRecordFields& y = b[i].fields;
    const bool same = a[i].target == b[i].target && a[i].bytes == b[i].bytes && x.FileName == y.FileName &&
                      x.DestinationKind == y.DestinationKind && x.FileFlags == y.FileFlags &&
                      x.FileAttributes == y.FileAttributes && x.FileChecksum == y.FileChecksum &&
                      x.FileTime.year == y.FileTime.year && x.FileTime.month == y.FileTime.month &&
                      x.FileTime.day == y.FileTime.day && x.FileTime.hour == y.FileTime.hour &&
                      x.FileTime.minute == y.FileTime.minute && x.FileTime.second == y.FileTime.second &&
                      x.FileText == y.FileText && x.ShortcutIcon == y.ShortcutIcon &&
                      x.ShortcutArguments == y.ShortcutArguments && x.DestinationFolder == y.DestinationFolder &&
                      x.ShortcutWorkingFolder == y.ShortcutWorkingFolder;
    if (!same) return false;
  }
  return true;
}

// Set by the data area's status hook once the checksum has passed (it then
// shows status 54), so that the order is observed from outside the reader.
bool dataChecksumPassed = false;
// Counts over one judged change: judge() sets it to zero, while readSetup() resets the other
// variables of this group itself.
int filesBeforeChecksum = 0;
int volumePrompts = 0;
// Points to the file list of the reading in progress. The hooks receive no pointer to that
// reading, so they reach it through these variables; this one is valid only while readSetup()
// runs, and two readings can't overlap.
std::vector<Installed>* installing = nullptr;

void onStatus(int number) {
  if (number == 54) dataChecksumPassed = true;
}

// Cancels the volume prompt; the confirmation that follows is answered Yes
// by the fake machine, which ends the run.
bool cancelVolumePrompt(const std::string&, const std::string&) {
  // Counting the prompt is what later lets readSetup() tell a cancelled volume prompt from a run
  // that ended for another reason.
  ++volumePrompts;
  return false;
}

// Stands in for the file rules: it records the file and writes nothing. It also notes a file that
// arrives before the status hook has seen the checksum pass.
bool installInMemory(const FileRecord& record, const FileTarget& target) {
  if (!dataChecksumPassed) ++filesBeforeChecksum;
  // The bytes are copied now, since record.bytes points into a buffer that the reading owns.
  installing->push_back({target.path, record, std::string(reinterpret_cast<const char*>(record.bytes), record.size)});
  return true;
}

// The first four are endings a changed setup may have, kInstalled only if the result equals the
// original. kProcessEnded is a run that ended without a volume prompt, which judge() reports as a
// problem.
enum class Ending { kInstalled, kCorrupt, kVersionMessage, kVolumePrompt, kProcessEnded };

struct Reading {
  Ending ending = Ending::kInstalled;
  int code = 0;  // kCorrupt: the report's error number
  std::vector<Installed> files;
};

// Runs the stages in the order of an installation and stops at the first that fails; a stage's
// nonzero code becomes the reading's error number. The hooks in dataAreaUi must be in place before
// the call, because dataChecksumPassed turns true only through onStatus.
Reading readSetup(const std::string& bytes) {
  Reading r;
  // Returns a copy of the whole reading, so files recorded before the failure stay in it and
  // judge() can count them.
  auto corrupt = [&r](int code) {
    r.ending = Ending::kCorrupt;
    r.code = code;
    return r;
  };
  MemoryImageReader file(bytes.data(), bytes.size());
  SetupSection section;
  if (int found = findSetupSection(&file, &section)) return corrupt(found);
  const std::uint8_t* base = reinterpret_cast<const std::uint8_t*>(bytes.data()) + section.sectionRawOffset;
  // The cursor starts at the section, not at the file, so the offsets it gives count from the
  // section's first byte.
  ArchiveCursor cursor(base, static_cast<std::size_t>(section.sectionRawSize));
  ArchiveHeader header;
  std::string block;
  const HeaderCheck check = readArchiveHeader(&cursor, &header, &block);
  // Asked before the general test, so that a version mismatch keeps an ending of its own and isn't
  // counted as a corrupt-installer report.
  if (check.kind == HeaderCheck::kVersionMismatch) {
    r.ending = Ending::kVersionMessage;
    return r;
  }
  if (!check.ok()) return corrupt(check.code);
  // The cursor now stands behind the header and the settings block, which is where the data area
  // begins. Taken any earlier, the offset would point into the settings.
  const std::int64_t dataStart = cursor.offset();

  // Descrambling has to come before unpacking: the block was packed first and scrambled
  // afterwards, with the header's SettingsCheck as the key.
  descramble(&block, header.SettingsCheck);
  if (!unpackBlock(&block)) return corrupt(47);
  SettingsStream stream(block);
  PlainEnvironment environment;
  std::string productName, uninstallName;
  bool automatic = false;
  SettingsReadContext context;
  context.settingsCheck = header.SettingsCheck;
  context.ownFileSize = static_cast<std::int64_t>(bytes.size());
  context.productName = &productName;
  context.uninstallName = &uninstallName;
  context.automaticMode = &automatic;
  context.environment = &environment;
  Settings settings;
  if (int code = readSettings(&stream, context, &settings)) return corrupt(code);

  DataAreaSource source;
  source.dataSize = header.DataSize;
  source.dataChecksum = header.DataChecksum;
  std::int64_t imageEnd = header.ImageArchiveSize;
  // A damaged ImageArchiveSize may reach past the section. With a size of 5000, a section of 4096
  // and a dataStart of 600, imageEnd becomes 4096 and imageHave 3496, so the source isn't told of
  // bytes behind the section.
  if (imageEnd > section.sectionRawSize) imageEnd = section.sectionRawSize;
  source.image = base + dataStart;
  source.imageHave = imageEnd - dataStart;
  source.volumeFolder = "C:\\Setup";
  source.volumeBaseName = settings.VolumeBaseName;
  source.volumeSequence = settings.VolumeSequence;

  // Cleared for each reading. A value left from the one before would hide a file handed over too
  // early.
  dataChecksumPassed = false;
  volumePrompts = 0;
  installing = &r.files;
  // The fake machine ends a run by throwing, so the volume prompt that was cancelled and confirmed
  // arrives in the handler below and not as a code.
  try {
    AssembledDataArea area;
    if (int code = assembleDataAreaFrom(source, &area)) return corrupt(code);
    ExtractionContext extraction;
    extraction.fileSizes = header.FileSizes;
    // Both flags come from the settings just read, not from the Product the setup was built for,
    // so the changed setup alone decides how it is extracted.
    extraction.testChecksums = settings.ProductFlags.word2Has(kWord2TestDataChecksums);
    extraction.packed = settings.ProductFlags.word1Has(kWord1PackedData);
    extraction.folders.installDir = "C:\\Program Files\\Sweep";
    extraction.folders.sharedPath = settings.SharedPath;
    extraction.folders.fontsFolder = "C:\\Windows\\Fonts";
    extraction.folders.systemFolder = "C:\\Windows\\System32";
    extraction.folders.dataFolder = "C:\\Program Files\\Sweep\\" + settings.UninstallSubdir;
    extraction.takeFile = installInMemory;
    if (int code = extractFilesFrom(area, extraction)) return corrupt(code);
  } catch (const fake::ProcessExit&) {
    // Only the prompt counter separates the two cases, since the exception is the same for both.
    r.ending = volumePrompts > 0 ? Ending::kVolumePrompt : Ending::kProcessEnded;
    return r;
  }

  // The uninstaller is written from the same file; its image checksum is
  // the last check of the archive.
  if (settings.ProductFlags.word1Has(kWord1UninstallSupport)) {
    UninstallerImageInput input;
    input.ownFileSize = static_cast<std::int32_t>(bytes.size());
    input.section = section;
    input.imageChecksum = header.ImageChecksum;
    input.flagWord2 = settings.ProductFlags.word2();
    input.patchOffset = settings.UninstallerPatchOffset;
    input.patchBytes = settings.UninstallerPatch;
    std::string image;
    if (int code = buildUninstallerImage(&file, input, &image)) return corrupt(code);
  }
  return r;
}

// --- The setups swept --------------------------------------------------------

builder::InputFile inputFile(const char* name, std::int32_t kind, std::int32_t flags, const std::string& bytes) {
  // Name, kind, flags and bytes vary; the other fields are fixed, so the setup is built from the
  // same input each time.
  builder::InputFile f;
  f.FileName = name;
  f.DestinationKind = kind;
  f.FileFlags = flags;
  f.FileTime = {2024, 5, 1, 12, 30, 0};
  f.FileText = kind == 0 ? "Shortcut" : "";
  f.bytes = bytes;
  return f;
}

struct Product {
  const char* name;
  bool packed;
  bool testChecksums;
};

// Builds a complete setup in memory. The checks use EXPECT and not ASSERT, because ASSERT can't be
// used in a function that returns a value; after a failure the fixture's first reading is what
// stops the test.
std::string buildProduct(const Product& p) {
  const std::vector<builder::InputFile> files = {
      inputFile("readme.txt", 0, 0, "Read me first. Read me first. Read me first.\r\n"),
      inputFile("bin\\tool.dat", 0, 0, std::string(200, '\x90') + "tail of the tool"),
      inputFile("empty.txt", 0, 0x40, ""),
      inputFile("lib.dll", 7, 0x20, "MZ" + std::string(40, '\0') + "version"),
  };
  builder::DataAreaOptions options;
  options.packed = p.packed;
  // The bytes of tool.dat alone, 200 + 16 = 216, need at least three chunks of 96.
  options.chunkSize = 96;  // several chunks, records across their ends
  options.level = builder::PackLevel::Fast;
  options.jobs = 1;
  builder::DataArea area;
  std::string error;
  EXPECT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;

  Settings settings = settings_test::fullSettings();
  // Each byte of the archive costs two full readings, so leaving out the long texts and the
  // picture shortens the sweep.
  settings.LicenseTexts.clear();
  settings.ReadmeTexts.clear();
  settings.BackgroundPicture.clear();
  settings.ReadDataFromFile = 0;
  // Must agree with options.packed above: readSetup() decides by this flag whether the chunks are
  // unpacked.
  settings.ProductFlags.setWord1(kWord1PackedData, p.packed);
  // Without this flag readSetup() would skip the uninstaller image, and its checksum would go
  // untested.
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  settings.ProductFlags.setWord2(kWord2TestDataChecksums, p.testChecksums);
  builder::ArchiveInput input;
  EXPECT_TRUE(writeSettings(settings, &input.settingsBlock, &error)) << error;
  input.fileSizes = area.fileSizes;
  input.dataArea = area.bytes;
  input.level = builder::PackLevel::Fast;
  std::string setup;
  builder::ArchiveSummary summary;
  EXPECT_TRUE(builder::writeSetup(test_stub::make(), input, &setup, &summary, &error)) << error;
  return setup;
}

// --- The sweep -----------------------------------------------------------------

struct Tally {
  // Maps the text of an outcome to its count. The text is the key, so two changes are counted
  // together only if they ended in the same words.
  std::map<std::string, int> outcomes;
  std::vector<std::size_t> uncovered;  // offsets in the archive whose change installs the original
  std::vector<std::string> problems;  // changes that ended in none of the allowed ways
  int changes = 0;
};

// Returns true when the change installed exactly the original.
bool judge(const std::string& changed, const Reading& original, const std::string& what, Tally* tally) {
  // Reset here and not in readSetup(), so the count read below belongs to this change alone.
  filesBeforeChecksum = 0;
  const Reading r = readSetup(changed);
  ++tally->changes;
  std::string outcome;
  switch (r.ending) {
    case Ending::kCorrupt:
      outcome = "corrupt-installer report E" + std::to_string(r.code);
      break;
    case Ending::kVersionMessage:
      outcome = "version message";
      break;
    case Ending::kVolumePrompt:
      outcome = "prompt for volume 2 (cancelled)";
      break;
    case Ending::kProcessEnded:
      outcome = "process ended";
      tally->problems.push_back(what + ": the run ended without a report");
      break;
    case Ending::kInstalled:
      if (sameInstallation(r.files, original.files)) {
        outcome = "installation identical to the original";
      } else {
        outcome = "DIFFERENT installation";
        tally->problems.push_back(what + ": installed something else without any report");
      }
      break;
  }
  // Checked whatever the ending was: even an installation identical to the original is a problem
  // if a file came too early.
  if (filesBeforeChecksum > 0) tally->problems.push_back(what + ": a file was handed over before the data checksum");
  // Files handed over before a later check failed are worth knowing about.
  if (r.ending == Ending::kCorrupt && !r.files.empty()) outcome += " (after " + std::to_string(r.files.size()) + " files)";
  ++tally->outcomes[outcome];
  // The text must match the one set above. The suffix with the number of files is added to corrupt
  // reports only, so it can't disturb this comparison.
  return outcome == "installation identical to the original";
}

void printTally(const char* title, const Tally& tally) {
  std::printf("%s: %d changes\n", title, tally.changes);
  for (const auto& entry : tally.outcomes) std::printf("  %6d  %s\n", entry.second, entry.first.c_str());
  if (!tally.uncovered.empty()) {
    std::string ranges;
    // Joins neighbouring offsets into ranges: 4, 5, 6, 9 is printed as "4-6, 9". The list has to
    // be in ascending order, which the single-byte sweep ensures by walking upwards.
    for (std::size_t i = 0; i < tally.uncovered.size();) {
      std::size_t j = i;
      while (j + 1 < tally.uncovered.size() && tally.uncovered[j + 1] <= tally.uncovered[j] + 1) ++j;
      ranges += (ranges.empty() ? "" : ", ") + std::to_string(tally.uncovered[i]);
      if (tally.uncovered[j] != tally.uncovered[i]) ranges += "-" + std::to_string(tally.uncovered[j]);
      i = j + 1;
    }
    std::printf("  archive offsets covered by no check: %s\n", ranges.c_str());
  }
  for (std::size_t i = 0; i < tally.problems.size() && i < 20; ++i) std::printf("  PROBLEM %s\n", tally.problems[i].c_str());
  std::fflush(stdout);
}

class CorruptionSweep : public ::testing::TestWithParam<Product> {
 protected:
  void SetUp() override {
    // The hooks are global, so they are set back to their defaults first and must be in place
    // before the first reading below. TearDown() removes them for the tests that follow.
    dataAreaUi = DataAreaUi();
    dataAreaUi.showStatus = onStatus;
    dataAreaUi.askOkCancel = cancelVolumePrompt;
    setup = buildProduct(GetParam());
    original = readSetup(setup);
    // The original has to install cleanly, or the comparisons would mean nothing. A fatal failure
    // in SetUp() keeps the test body from running.
    ASSERT_EQ(original.ending, Ending::kInstalled) << "code " << original.code;
    ASSERT_EQ(original.files.size(), 4u);
    MemoryImageReader file(setup.data(), setup.size());
    ASSERT_EQ(findSetupSection(&file, &section), 0);
  }
  void TearDown() override { dataAreaUi = DataAreaUi(); }

  // The archive's length in the section (ImageArchiveSize).
  std::size_t archiveSize() const {
    // Read from the undamaged setup, so the length is the true one even while changed copies are
    // being judged.
    ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(setup.data()) + section.sectionRawOffset,
                         static_cast<std::size_t>(section.sectionRawSize));
    ArchiveHeader header;
    std::string block;
    EXPECT_TRUE(readArchiveHeader(&cursor, &header, &block).ok());
    return static_cast<std::size_t>(header.ImageArchiveSize);
  }

  // Stays undamaged for the whole test; each change is made to a copy.
  std::string setup;
  Reading original;
  SetupSection section;
};

TEST_P(CorruptionSweep, EverySingleByteOfTheArchiveArea) {
  Tally tally;
  const std::size_t begin = static_cast<std::size_t>(section.sectionRawOffset);
  const std::size_t end = begin + static_cast<std::size_t>(section.sectionRawSize);
  ASSERT_LE(end, setup.size());
  const std::size_t archiveEnd = begin + archiveSize();
  for (std::size_t at = begin; at < end; ++at) {
    // Two changes for each byte: 0x41 becomes 0xBE by the inversion and 0x42 by the addition.
    // Neither can leave a byte as it was, and 0xFF plus one wraps to 0x00.
    for (int change : {0, 1}) {
      std::string changed = setup;
      changed[at] = static_cast<char>(change == 0 ? changed[at] ^ 0xFF : changed[at] + 1);
      const std::string what = "byte " + std::to_string(at - begin) + (change ? " +1" : " ^0xFF");
      if (at >= archiveEnd) {
        // The section's padding behind the archive: read by nothing.
        Tally padding;
        if (judge(changed, original, what, &padding)) ++tally.outcomes["identical (section padding behind the archive)"];
        tally.problems.insert(tally.problems.end(), padding.problems.begin(), padding.problems.end());
        ++tally.changes;
        continue;
      }
      // judge() has to stand first, as it must run for each change. If both changes of a byte
      // install the original, the test against the last entry lists the offset once.
      if (judge(changed, original, what, &tally) &&
          (tally.uncovered.empty() || tally.uncovered.back() != at - begin))
        tally.uncovered.push_back(at - begin);
    }
  }
  printTally((std::string(GetParam().name) + ", single bytes of the archive area").c_str(), tally);
  // front() is evaluated only when the check fails, and then the list isn't empty.
  EXPECT_TRUE(tally.problems.empty()) << tally.problems.front();
}

TEST_P(CorruptionSweep, SampleOfTwoByteChanges) {
  Tally tally;
  // A fixed seed repeats the same sample from run to run. The distributions may map the same
  // numbers differently in another standard library.
  std::mt19937 random(20240501);
  const std::size_t begin = static_cast<std::size_t>(section.sectionRawOffset);
  // The archive proper; the padding behind it is covered by the sweep above.
  const std::size_t length = archiveSize();
  // Both ends of the range belong to it, hence the minus one.
  std::uniform_int_distribution<std::size_t> position(0, length - 1);
  // Zero is left out, because XOR with zero would change nothing.
  std::uniform_int_distribution<int> value(1, 255);
  for (int i = 0; i < 3000; ++i) {
    std::string changed = setup;
    // The two positions may be equal. Then one byte is changed twice, and two equal values even
    // restore it, which ends in the original installation, an allowed outcome.
    const std::size_t a = position(random), b = position(random);
    changed[begin + a] = static_cast<char>(changed[begin + a] ^ value(random));
    changed[begin + b] = static_cast<char>(changed[begin + b] ^ value(random));
    // The result isn't needed: no uncovered offsets are gathered here, so the summary prints no
    // ranges.
    judge(changed, original, "bytes " + std::to_string(a) + " and " + std::to_string(b), &tally);
  }
  printTally((std::string(GetParam().name) + ", two-byte changes").c_str(), tally);
  EXPECT_TRUE(tally.problems.empty()) << tally.problems.front();
}

INSTANTIATE_TEST_SUITE_P(Products, CorruptionSweep,
                         ::testing::Values(Product{"packed, checksums tested", true, true},
                                           Product{"plain, checksums not tested", false, false}),
                         [](const ::testing::TestParamInfo<Product>& info) {
                           // The names in Product contain spaces and commas, which a test name
                           // can't hold, so the two flags form it: "PackedChecked" and
                           // "PlainUnchecked". Products with equal flags would clash.
                           return std::string(info.param.packed ? "Packed" : "Plain") +
                                  (info.param.testChecksums ? "Checked" : "Unchecked");
                         });

}  // namespace
