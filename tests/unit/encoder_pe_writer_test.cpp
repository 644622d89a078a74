// Adding the .setup section: the headers are checked field by field, and the
// uninstaller image that the installer derives from the result is again the
// stub's own valid image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/uninstaller_image.h"
#include "builder/file_io.h"
#include "builder/pe_writer.h"
#include "tests/unit/encoder_test_stub.h"

namespace {

using test_stub::get;

// Rounds v up to a multiple of a, which must not be zero: 4097 with 4096 gives 8192, while 4096
// stays 4096. The 64-bit type keeps the addition from wrapping for values taken from 32-bit header
// fields.
std::uint64_t alignUp(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

// Checks every header field the writer touches against the stub it started
// from, then the installer's view of the result and its uninstaller image.
void checkSetup(const std::string& stub, const std::string& data) {
  builder::PeInfo before;
  std::string error;
  ASSERT_TRUE(builder::readPeInfo(stub, &before, &error)) << error;
  std::string setup;
  builder::SetupSectionPlacement place;
  ASSERT_TRUE(builder::addSetupSection(stub, {data}, &setup, &place, &error)) << error;

  builder::PeInfo after;
  ASSERT_TRUE(builder::readPeInfo(setup, &after, &error)) << error;
  EXPECT_EQ(after.sectionCount, before.sectionCount + 1);
  EXPECT_EQ(after.sizeOfHeaders, before.sizeOfHeaders);
  EXPECT_EQ(place.headerOffset, before.sectionTableOffset + 40u * before.sectionCount);
  // The file header's characteristics (large-address-aware among them) are
  // the stub's: the setup runs with the stub's address space.
  const std::size_t characteristics = get(stub, 0x3C, 4) + 4 + 18;
  EXPECT_EQ(get(setup, characteristics, 2), get(stub, characteristics, 2));

  // Raw data: at the file's end, aligned, padded to the section alignment.
  EXPECT_EQ(place.rawOffset, alignUp(stub.size(), before.fileAlignment));
  EXPECT_EQ(place.rawOffset % before.fileAlignment, 0u);
  EXPECT_EQ(place.rawSize % before.sectionAlignment, 0u);
  EXPECT_GE(place.rawSize, data.size());
  EXPECT_LT(place.rawSize, data.size() + before.sectionAlignment + (data.empty() ? 1 : 0));
  EXPECT_EQ(setup.size(), static_cast<std::size_t>(place.rawOffset) + place.rawSize);
  EXPECT_EQ(setup.compare(place.rawOffset, data.size(), data), 0);
  EXPECT_EQ(setup.find_first_not_of('\0', place.rawOffset + data.size()), std::string::npos);
  EXPECT_EQ(setup.compare(0, stub.size(), stub, 0, stub.size()) != 0, true)
      << "headers were not changed";

  // Virtual layout: right after the last section.
  std::uint64_t lastEnd = 0;
  for (int i = 0; i < before.sectionCount; ++i) {
    const std::size_t h = before.sectionTableOffset + 40 * i;
    const std::uint64_t end = std::uint64_t{get(stub, h + 12, 4)} +
                              std::max(get(stub, h + 8, 4), get(stub, h + 16, 4));
    lastEnd = std::max(lastEnd, end);
  }
  EXPECT_EQ(place.virtualAddress, alignUp(lastEnd, before.sectionAlignment));
  EXPECT_EQ(after.sizeOfImage, place.virtualAddress + place.rawSize);
  EXPECT_EQ(after.sizeOfInitializedData, before.sizeOfInitializedData + place.rawSize);

  const std::size_t h = place.headerOffset;
  EXPECT_EQ(setup.compare(h, 8, std::string(".setup\0\0", 8)), 0);
  EXPECT_EQ(get(setup, h + 8, 4), place.rawSize);  // VirtualSize
  EXPECT_EQ(get(setup, h + 12, 4), place.virtualAddress);
  EXPECT_EQ(get(setup, h + 16, 4), place.rawSize);
  EXPECT_EQ(get(setup, h + 20, 4), place.rawOffset);
  for (std::size_t f = 24; f < 36; ++f) EXPECT_EQ(setup[h + f], '\0') << "field at " << f;
  EXPECT_EQ(get(setup, h + 36, 4), 0x40000040u);

  // The installer finds it with the same values.
  MemoryImageReader reader(setup.data(), setup.size());
  SetupSection found;
  ASSERT_EQ(findSetupSection(&reader, &found), 0);
  EXPECT_EQ(found.setupSectionIndex, before.sectionCount);
  EXPECT_EQ(found.virtualAddress, place.virtualAddress);
  EXPECT_EQ(static_cast<std::uint32_t>(found.sectionRawOffset), place.rawOffset);
  EXPECT_EQ(static_cast<std::uint32_t>(found.sectionRawSize), place.rawSize);

  // Its uninstaller image is the stub again: same section table, and a
  // SizeOfImage that still ends exactly at the last section.
  UninstallerImageInput input;
  input.ownFileSize = static_cast<std::int32_t>(setup.size());
  input.section = found;
  std::string image;
  ASSERT_EQ(buildUninstallerImage(&reader, input, &image), 0);
  builder::PeInfo uninstaller;
  ASSERT_TRUE(builder::readPeInfo(image, &uninstaller, &error)) << error;
  EXPECT_EQ(uninstaller.sectionCount, before.sectionCount);
  EXPECT_EQ(uninstaller.sizeOfImage, before.sizeOfImage);
  EXPECT_EQ(uninstaller.sizeOfImage, alignUp(lastEnd, before.sectionAlignment));
  EXPECT_EQ(uninstaller.sizeOfInitializedData, before.sizeOfInitializedData);
  EXPECT_EQ(image.size(), place.rawOffset);
}

TEST(PeWriter, AddsSectionToSyntheticStub) {
  // The data sizes sit around the rounding edges: 0x1000 bytes fill one unit exactly, 0x1001 need
  // two, and 100000 bytes with 64 KiB alignment take 131072.
  const struct {
    const char* name;
    test_stub::Options options;
    std::string data;
  } cases[] = {
      {"three sections, empty archive", {}, ""},
      {"three sections, small archive", {}, "archive"},
      {"exactly one alignment unit", {}, std::string(0x1000, 'x')},
      {"one byte over", {}, std::string(0x1001, 'y')},
      {"stub end not file-aligned", [] { test_stub::Options o; o.trailing = 77; return o; }(), "abc"},
      {"five sections, 64 KiB alignment", [] { test_stub::Options o; o.sections = 5; o.sectionAlignment = 0x10000; return o; }(),
       std::string(100000, 'z')},
      {"file alignment 4096", [] { test_stub::Options o; o.fileAlignment = 0x1000; o.sizeOfHeaders = 0x1000; return o; }(), "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    checkSetup(test_stub::make(c.options), c.data);
  }
}

TEST(PeWriter, UninstallerOfAlignedStubIsTheStubItself) {
  const std::string stub = test_stub::make();
  std::string setup, error;
  builder::SetupSectionPlacement place;
  ASSERT_TRUE(builder::addSetupSection(stub, {std::string(5000, '\x11')}, &setup, &place, &error)) << error;
  MemoryImageReader reader(setup.data(), setup.size());
  SetupSection found;
  ASSERT_EQ(findSetupSection(&reader, &found), 0);
  UninstallerImageInput input;
  input.ownFileSize = static_cast<std::int32_t>(setup.size());
  input.section = found;
  std::string image;
  ASSERT_EQ(buildUninstallerImage(&reader, input, &image), 0);
  // The stub's bytes, with the file checksum filled in.
  std::string expected = stub;
  builder::PeInfo info;
  ASSERT_TRUE(builder::readPeInfo(stub, &info, &error)) << error;
  builder::writePeChecksum(info, expected);
  EXPECT_TRUE(image == expected);
}

TEST(PeWriter, RefusesStubsItCannotExtend) {
  auto with = [](auto change) {
    std::string s = test_stub::make();
    change(s);
    return s;
  };
  const test_stub::Options o;
  const std::size_t slot = test_stub::tableOffset(o) + 40 * 3;
  const struct {
    const char* name;
    std::string stub;
    const char* message;
  } cases[] = {
      {"not an executable", "hello", "no MZ header"},
      {"no PE signature", with([](std::string& s) { s[0x80] = 'X'; }), "no PE signature"},
      {"PE offset above 4096", with([](std::string& s) { test_stub::put(s, 0x3C, 5000, 4); }), "outside 64..4096"},
      {"too few sections", test_stub::make([] { test_stub::Options x; x.sections = 2; return x; }()), "needs 4..99"},
      {"header area full", test_stub::make([] { test_stub::Options x; x.sections = 5; x.sizeOfHeaders = 0x200; x.peOffset = 0x40; return x; }()),
       "no room for another section header"},
      {"bytes after the table in use", with([slot](std::string& s) { s[slot + 39] = 1; }), "no room for another section header"},
      {"already has .setup", with([&o](std::string& s) { s.replace(test_stub::tableOffset(o), 6, ".setup"); }), "already has a .setup"},
      {"bad alignment", with([](std::string& s) { test_stub::put(s, 0x80 + 24 + 36, 0x300, 4); }), "alignments invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "stale", error;
    EXPECT_FALSE(builder::addSetupSection(c.stub, {"data"}, &out, nullptr, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
}

// The cross-built stub, when the build has one (VORLUNE_STUB=path/vorlune-stub.exe).
TEST(PeWriter, AddsSectionToRealStub) {
  const char* path = std::getenv("VORLUNE_STUB");
  if (!path || !*path) GTEST_SKIP() << "VORLUNE_STUB not set";
  if (!std::ifstream(path)) GTEST_SKIP() << "no stub built at " << path;
  std::string stub, error;
  ASSERT_TRUE(builder::readWholeFile(path, &stub, &error)) << error;
  builder::PeInfo info;
  ASSERT_TRUE(builder::readPeInfo(stub, &info, &error)) << error;
  // The extended file must have at least four sections, the same limit as in the "needs 4..99"
  // refusal, so a stub with fewer than three is skipped.
  if (info.sectionCount + 1 < 4) GTEST_SKIP() << "stub has only " << info.sectionCount << " sections";
  checkSetup(stub, std::string(300000, '\x42'));
  // The linker's own file checksum is what writePeChecksum computes.
  if (get(stub, builder::peChecksumOffset(info), 4) != 0) {
    std::string copy = stub;
    // The copy still holds the linker's checksum while the new one is computed. The results can
    // agree only if the field's old value does not count towards the sum.
    builder::writePeChecksum(info, copy);
    EXPECT_TRUE(copy == stub);
  }
}

}  // namespace
