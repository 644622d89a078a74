// Writes the seed corpus of the fuzz targets: small setups made by the
// builder's own writers, their pieces (unpacked and packed settings blocks,
// packed chunks), Uninstall.DAT texts made by the uninstaller's writer,
// small pictures in each header form, and sample command lines, dates and
// file patterns.
//
//   fuzz-seeds OUTPUT_DIR [PROJECT.toml...]
//
// writes OUTPUT_DIR/<target>/<name> for every target. Setups use a tiny
// synthetic stub instead of the real one, so that the seeds stay small;
// project files given on the command line are built the same way.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/flags.h"
#include "archive/settings.h"
#include "builder/archive_writer.h"
#include "builder/data_writer.h"
#include "builder/encoder.h"
#include "builder/file_io.h"
#include "builder/project.h"
#include "builder/settings_writer.h"
#include "builder/setup_build.h"
#include "encoder_test_stub.h"
#include "settings_test_blocks.h"
#include "sg_core/little_endian.h"
#include "ui/dib_image.h"
#include "uninstall/uninstall_data.h"

namespace fs = std::filesystem;

namespace {

// Set by main before any seed writer runs. put reads it for each file, so nothing may call put
// earlier.
fs::path outputRoot;
// Raised by put and check and turned into the exit code by main. A failed seed therefore leaves
// the remaining ones to be written.
int failures = 0;

// Makes the target's folder on first use; create_directories accepts one that already exists. A
// write failure is counted here, so callers need no result.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path dir = outputRoot / target;
  fs::create_directories(dir);
  std::string error;
  if (!builder::writeWholeFile((dir / name).string(), bytes, &error)) {
    std::fprintf(stderr, "fuzz-seeds: %s\n", error.c_str());
    ++failures;
  }
}

// Hands `ok` back so that a caller can test and leave in one expression. `error` must stay a
// reference: callers fill that same string in the first argument, and a copy could be taken before
// the call that fills it.
bool check(bool ok, const std::string& what, const std::string& error) {
  if (!ok) {
    std::fprintf(stderr, "fuzz-seeds: %s: %s\n", what.c_str(), error.c_str());
    ++failures;
  }
  return ok;
}

// The fixed time keeps the clock out of the seeds, so it causes no difference between runs.
builder::InputFile file(const char* name, std::int32_t kind, std::int32_t flags, const std::string& bytes) {
  builder::InputFile f;
  f.FileName = name;
  f.DestinationKind = kind;
  f.FileFlags = flags;
  f.FileTime = {2024, 5, 1, 12, 30, 0};
  f.bytes = bytes;
  return f;
}

// The packed chunks of a data area, each without its length and check words.
void putChunks(const std::string& area, const std::string& stem) {
  // Always stands on the first byte of a chunk's two leading 4-byte words.
  std::size_t at = 0;
  for (int n = 0; at + 8 <= area.size(); ++n) {
    std::uint32_t length = 0;
    // Little-endian, so the loop takes the highest byte first: 80 00 00 00 gives 0x80 = 128.
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<std::uint8_t>(area[at + i]);
    at += 8;
    // The loop condition keeps `at` within the area, so the subtraction cannot wrap. A length
    // beyond the remaining bytes ends the walk without counting a failure.
    if (length > area.size() - at) break;
    put("fuzz_unpack", stem + "-chunk" + std::to_string(n), area.substr(at, length));
    at += length;
  }
}

// One setup to build; `name` becomes the seed's file name in each target's folder.
struct Variant {
  const char* name;
  bool packed;
  bool testChecksums;
  bool readFromFile;
  bool full;  // every settings field set, or no license, readme and picture
  // Takes the first entries of the four-element array in writeSetupVariant, so it must lie between
  // 0 and 4.
  int fileCount;
};

// Builds the data area, then the settings block, then the whole setup from both. Nothing is put
// before all three have succeeded, so a failing variant leaves no partial set of seeds.
void writeSetupVariant(const Variant& v) {
  std::vector<builder::InputFile> files;
  const std::string text = "A small text file that repeats itself. A small text file that repeats itself.\r\n";
  const builder::InputFile all[] = {
      file("readme.txt", 0, 0, text),
      file("bin\\tool.dat", 0, 0, std::string(300, '\x90') + "tail"),
      file("empty.txt", 0, 0x40, ""),
      file("lib.dll", 7, 0x20, "MZ" + std::string(64, '\0')),
  };
  // A count of 2 takes readme.txt and tool.dat, 3 adds the empty file, and 0 leaves the list
  // empty.
  for (int i = 0; i < v.fileCount; ++i) files.push_back(all[i]);

  builder::DataAreaOptions options;
  options.packed = v.packed;
  options.chunkSize = 128;  // several chunks, records across their ends
  options.level = builder::PackLevel::Fast;
  options.jobs = 1;
  builder::DataArea area;
  std::string error;
  if (!check(builder::buildDataArea(files, options, &area, &error), v.name, error)) return;

  Settings settings = settings_test::fullSettings();
  // The settings start out full, and the smaller variants drop only these three fields.
  if (!v.full) {
    settings.LicenseTexts.clear();
    settings.ReadmeTexts.clear();
    settings.BackgroundPicture.clear();
  }
  settings.ReadDataFromFile = v.readFromFile ? 1 : 0;
  // The flag comes from the same `v.packed` as the data area's options, so the settings describe
  // the area as it was really written.
  settings.ProductFlags.setWord1(kWord1PackedData, v.packed);
  settings.ProductFlags.setWord2(kWord2TestDataChecksums, v.testChecksums);
  builder::ArchiveInput input;
  // The block is serialized here, so each change to `settings` has to come before this call.
  if (!check(writeSettings(settings, &input.settingsBlock, &error), v.name, error)) return;
  input.fileSizes = area.fileSizes;
  input.dataArea = area.bytes;
  input.level = builder::PackLevel::Fast;
  std::string setup;
  builder::ArchiveSummary summary;
  if (!check(builder::writeSetup(test_stub::make(), input, &setup, &summary, &error), v.name, error)) return;

  put("fuzz_setup", v.name, setup);
  put("fuzz_settings_block", v.name, input.settingsBlock);
  std::string packed;
  // A block that cannot be packed merely has no "-settings" seed; this does not count as a
  // failure.
  if (builder::packBlock(input.settingsBlock, builder::PackLevel::Fast, packed))
    put("fuzz_unpack", std::string(v.name) + "-settings", packed);
  if (v.packed) putChunks(area.bytes, v.name);
}

// Builds a project with the same small stub and writes both the setup and its settings block.
void writeProjectSetup(const std::string& path) {
  builder::Project project;
  std::string error;
  if (!check(builder::readProject(path, &project, &error), path, error)) return;
  builder::BuiltSetup built;
  if (!check(builder::buildSetup(project, test_stub::make(), "setup", 1, nullptr, &built, &error), path, error))
    return;
  // The seed is named after the folder of the project file: "demo/project.toml" gives "demo".
  // Projects given together need folders with different names to keep separate seeds.
  const std::string stem = fs::path(path).parent_path().filename().string();
  put("fuzz_setup", stem, built.setup);
  std::string block;
  // Uses the name also passed to buildSetup, and only where the project has none. The build is
  // already finished, so this affects just the separate settings block.
  if (project.settings.VolumeBaseName.empty()) project.settings.VolumeBaseName = "setup";
  if (check(writeSettings(project.settings, &block, &error), path, error)) put("fuzz_settings_block", stem, block);
}

void writeUninstallSeeds() {
  UninstallDataInput input;
  input.entries =
      "File C:\\Program Files\\Seed\\readme.txt\r\n"
      "Folder C:\\Program Files\\Seed\\bin\r\n"
      "Key HKCU\\Software\\Seed\r\n";
  // Each number gets its own text, such as "String 10 %s" for 10, so the texts can be told apart
  // after reading.
  for (int number : kUninstallStringNumbers)
    setNumberedText(input.strings, number, "String " + std::to_string(number) + " %s");
  input.autoClose.push_back({"SeedWindow", "Seed - Main", 3});
  // An entry whose first text is empty, beside the complete one above.
  input.autoClose.push_back({"", "Only a title", 2});
  // Three shapes of line: three filled fields, an empty last field, and a fourth field after the
  // usual three.
  input.associationLines = ".seed~!~Seed.Document~!~open\r\n.sd2~!~Seed.Other~!~\r\n.sd3~!~Seed.Third~!~open~!~EeTt\r\n";
  input.firewallLines = "port 8080 6 Seed Web\r\nprogram C:\\Program Files\\Seed\\seed.exe Seed\r\n";
  put("fuzz_uninstall_data", "full", uninstallDataText(input));
  // A default-constructed input gives the text the writer makes when there is nothing to record.
  put("fuzz_uninstall_data", "empty", uninstallDataText(UninstallDataInput()));
  UninstallDataInput some;
  some.entries = "File C:\\a.txt\r\n";
  setNumberedText(some.strings, 10, "Remove %s?");
  put("fuzz_uninstall_data", "small", uninstallDataText(some));
}

// Low byte first, dropping all above 16 bits: 24 gives 18 00. The braces make a string of exactly
// two characters, even when one is zero.
std::string le16(std::uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A packed bitmap: a 40-byte info header (or the 12-byte core header), its
// palette or masks, and rows of a repeating pattern.
struct Picture {
  const char* name;
  // Selects the 12-byte header, which has no place for `compression` or `colorsUsed`.
  bool core;
  // A negative height means rows stored from the top down.
  std::int32_t width, height, bits;
  // Compression is 0 for plain pixels, 1 for 8-bit run lengths and 3 for colour masks. Zero
  // `colorsUsed` means the full palette of the bit count.
  std::uint32_t compression, colorsUsed;
};

std::string packedPicture(const Picture& p) {
  // Widened before the sign change, since the lowest 32-bit height has no positive counterpart in
  // 32 bits.
  const std::int64_t rows = p.height < 0 ? -static_cast<std::int64_t>(p.height) : p.height;
  // DIB rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes, stored as 16, and 3 rows
  // make 48.
  std::int64_t pixels = DibStride(p.width, p.bits) * rows;
  std::string d;
  // With no count given, 4 bits mean 1 << 4 = 16 entries; 16 bits and more have no palette.
  std::uint32_t colors = p.colorsUsed ? p.colorsUsed : (p.bits < 16 ? 1u << p.bits : 0);
  if (p.core) {
    d = LittleEndian32Bytes(12) + le16(static_cast<std::uint32_t>(p.width)) +
        le16(static_cast<std::uint32_t>(p.height)) + le16(1) + le16(static_cast<std::uint32_t>(p.bits));
    // The core header cannot state a colour count, so the palette must be complete: 256 entries
    // for 8 bits.
    colors = p.bits < 16 ? 1u << p.bits : 0;
  } else {
    // Run-length rows: one run per row and an end-of-bitmap code.
    std::string rle;
    if (p.compression == 1) {
      // A run is a count byte and a palette index, followed by 0 0 to end the row. The count is
      // one byte, so the width may not exceed 255, and index 1 needs at least two colours.
      for (std::int64_t r = 0; r < rows; ++r) rle += std::string{static_cast<char>(p.width), '\x01', '\0', '\0'};
      rle += std::string{'\0', '\x01'};
      // The encoded size replaces the plain one for the header's size field: 3 rows of 4 bytes
      // plus the 2-byte end code make 14.
      pixels = static_cast<std::int64_t>(rle.size());
    }
    // Width lies at offset 4, height at 8 and the bit count at 14; writePictureSeeds patches the
    // header at these offsets.
    d = LittleEndian32Bytes(40) + LittleEndian32Bytes(static_cast<std::uint32_t>(p.width)) +
        LittleEndian32Bytes(static_cast<std::uint32_t>(p.height)) + le16(1) +
        le16(static_cast<std::uint32_t>(p.bits)) + LittleEndian32Bytes(p.compression) +
        LittleEndian32Bytes(p.compression == 1 ? static_cast<std::uint32_t>(pixels) : 0) +
        LittleEndian32Bytes(2835) + LittleEndian32Bytes(2835) + LittleEndian32Bytes(p.colorsUsed) +
        LittleEndian32Bytes(0);
    if (p.compression == 3)  // the red, green and blue masks of 5-6-5 pixels
      d += LittleEndian32Bytes(0xF800) + LittleEndian32Bytes(0x07E0) + LittleEndian32Bytes(0x001F);
    // Entries are greys of 4 bytes: entry 5 is 0x00050505, stored as 05 05 05 00.
    for (std::uint32_t i = 0; i < colors; ++i) d += LittleEndian32Bytes(i * 0x00010101u);
    // Leaves before the pattern loop below, which would append another `pixels` bytes after the
    // end code.
    if (p.compression == 1) return d + rle;
  }
  // Core palettes have 3-byte entries, without the fourth byte used above.
  if (p.core)
    for (std::uint32_t i = 0; i < colors; ++i) d += std::string{static_cast<char>(i), static_cast<char>(i), '\0'};
  // Keeps the low byte of each product: byte 7 is 259, stored as 3. As 37 is odd, the pattern
  // repeats only after 256 bytes.
  for (std::int64_t i = 0; i < pixels; ++i) d += static_cast<char>(i * 37);
  return d;
}

void writePictureSeeds() {
  const Picture pictures[] = {
      {"info-24bit", false, 5, 3, 24, 0, 0},     {"info-8bit-16colours", false, 4, 2, 8, 0, 16},
      {"info-4bit", false, 7, 2, 4, 0, 0},       {"info-1bit-top-down", false, 9, -2, 1, 0, 0},
      {"info-16bit-masks", false, 3, 2, 16, 3, 0}, {"info-32bit", false, 2, 2, 32, 0, 0},
      {"info-8bit-rle", false, 4, 3, 8, 1, 4},   {"core-8bit", true, 3, 2, 8, 0, 0},
      {"core-24bit", true, 2, 2, 24, 0, 0},
  };
  for (const Picture& p : pictures) {
    const std::string packed = packedPicture(p);
    put("fuzz_dib_image", p.name, packed);
    // The same picture as the BMP file the uninstaller reads.
    DibImage image;
    // The raw seed is already written by now. A refusal counts as a failure and skips only the BMP
    // form.
    if (!check(image.LoadPacked(packed.data(), static_cast<std::int32_t>(packed.size())), p.name,
               "the picture reader refuses it"))
      continue;
    // Of the table above, only "info-24bit" meets both conditions.
    if (!p.core && p.bits == 24) put("fuzz_dib_image", std::string(p.name) + ".bmp", BmpFileHeader(image) + packed);
  }
  // Header numbers at their limits, which the reader must refuse: rows of
  // 2^34 bytes, 2^30 of them (stride x rows wraps to 0 in 64 bits), the
  // largest width, height and bit count, and the lowest height.
  struct Limits {
    const char* name;
    // Unsigned, so that a height of 0x80000000 can be given as a bit pattern; the header's signed
    // field reads it as -2^31. For the first entry, 2^22 pixels of 2^15 bits are 2^37 bits, or
    // 2^34 bytes a row.
    std::uint32_t width, height, bits;
  } limits[] = {{"limit-wraps-to-zero", 1u << 22, 1u << 30, 32768},
                {"limit-largest", 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF},
                {"limit-lowest-height", 4, 0x80000000u, 0}};
  for (const Limits& l : limits) {
    // Starts from a well-formed 1 x 1 picture, so that only the patched numbers are out of range.
    // Each replacement has the length of what it replaces, which keeps the later fields in place.
    std::string d = packedPicture({l.name, false, 1, 1, 24, 0, 0});
    d.replace(4, 8, LittleEndian32Bytes(l.width) + LittleEndian32Bytes(l.height));
    d.replace(14, 2, le16(l.bits));
    put("fuzz_dib_image", l.name, d);
  }
}

// Names follow the position in the list, so a text inserted in the middle renames all those after
// it.
void writeTexts(const char* target, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) put(target, "seed" + std::to_string(i), texts[i]);
}

}  // namespace

// Returns 2 for a missing output folder, 1 when any seed failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz-seeds OUTPUT_DIR [PROJECT.toml...]\n");
    return 2;
  }
  outputRoot = argv[1];
  const Variant variants[] = {
      {"packed-checked", true, true, false, false, 4},
      {"packed-unchecked", true, false, false, false, 3},
      {"plain", false, true, false, false, 2},
      {"from-file", true, true, true, false, 2},
      {"no-files", true, true, false, false, 0},
      {"full-settings", true, true, false, true, 1},
  };
  for (const Variant& v : variants) writeSetupVariant(v);
  for (int i = 2; i < argc; ++i) writeProjectSetup(argv[i]);
  writeUninstallSeeds();
  writePictureSeeds();
  writeTexts("fuzz_command_line",
             {"\"C:\\Setup\\setup.exe\" /a", "setup /d:\"C:\\Program Files\\App\" /n:\"My App\"",
              "setup.exe /u:\"Uninstall Key\" /a", "x /r:\"notepad.exe \"\"a b.txt\"\"\"",
              "x /b1:\"echo one\" /b2:\"echo two\" /b3:\"echo three\"", "x /q", "x /d:", "\"unclosed /a",
              "x \t/a\r\n/u"});
  // Most entries hold a date text and a format with a zero byte between them; two have no zero
  // byte and no format. The std::string is needed because a plain literal would be cut at the
  // zero.
  writeTexts("fuzz_date", {std::string("12/31/2023 23:59:58") + '\0' + "m/d/y h:ii:ssap",
                           std::string("Jan 5, 2024 10:00 pm +0130") + '\0' + "dddd, mmmm d yyyy hh:ii",
                           std::string("5-Feb-99 7:05") + '\0' + "yy-mm-dd", "2/29/2000 0:00:00",
                           std::string("13:45:00 -0800") + '\0' + "h:ii:ss ap", "October 4 1582 12:00",
                           std::string("1/1/1 1:1:1am") + '\0' + "\"literal\" m d y"});
  writeTexts("fuzz_file_specs", {"*.txt", "C:\\Data\\*.txt;*.bin", "C:\\Data\\Sub\\*.* /s", "Sub\\*.txt",
                                 "..\\Other\\*", "*.t?t\r\nC:\\Data\\Sub\\Deep\\f.t", "\\Data\\noext",
                                 "C:\\Data\\*.txt /S", "C:Data\\*"});
  std::printf("fuzz-seeds: wrote the seeds below %s\n", outputRoot.string().c_str());
  // The line above is printed in either case, so callers have to look at the exit code.
  return failures ? 1 : 0;
}
