/*
 * Checks how findSetupSection locates the .setup section of a PE file and which code it returns
 * when a header field is out of range or cut off. The tests build a small file with
 * synthetic_pe::make, sometimes cut or patch its bytes, and hand it to the finder through a
 * RecordingReader. A result of 0 means the section was found and the SetupSection filled in. The
 * range tests keep a valid .setup section in place, so that a failure points to the field under
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_errors.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive_synthetic_pe.h"

namespace {

using synthetic_pe::Section;

// Records where the section finder left the file.
class RecordingReader final : public ImageReader {
 public:
  explicit RecordingReader(const std::string& bytes) : memory_(bytes.data(), bytes.size()) {}
  bool readAt(std::int64_t offset, void* buffer, std::int32_t count) override {
    return memory_.readAt(offset, buffer, count);
  }
  bool seekTo(std::int32_t offset) override {
    // Stored before the seek runs, so a refused offset is recorded too.
    seekedTo = offset;
    return memory_.seekTo(offset);
  }
  std::int64_t seekedTo = -1;

 private:
  MemoryImageReader memory_;
};

int find(const std::string& bytes, SetupSection* out = nullptr) {
  RecordingReader reader(bytes);
  SetupSection s;
  return findSetupSection(&reader, out ? out : &s);
}

// Section i gets the virtual address 0x1000 * (i + 1), so index 3 lies at 0x4000.
std::vector<Section> sectionsWithSetup(std::size_t total, std::size_t setupAt, const std::string& setupName = ".setup") {
  std::vector<Section> s;
  for (std::size_t i = 0; i < total; ++i)
    s.push_back({i == setupAt ? setupName : ".s" + std::to_string(i), std::string(16, static_cast<char>('a' + i % 26)),
                 static_cast<std::uint32_t>(0x1000 * (i + 1))});
  return s;
}

TEST(FindSetupSection, FindsTheSectionAndItsPlace) {
  const auto pe = synthetic_pe::make(sectionsWithSetup(5, 3));
  RecordingReader reader(pe.bytes);
  SetupSection s;
  ASSERT_EQ(findSetupSection(&reader, &s), 0);
  EXPECT_EQ(s.peHeaderOffset, 0x80);
  EXPECT_EQ(s.sectionCount, 5);
  EXPECT_EQ(s.optionalHeaderSize, 0xE0);
  EXPECT_EQ(s.setupSectionIndex, 3);
  // The table starts at 0x80 + 24 + 0xE0 = 376; three headers of 40 bytes further is 496.
  EXPECT_EQ(s.setupHeaderOffset, pe.tableOffset + 3 * 40);
  EXPECT_EQ(s.virtualAddress, 0x4000u);
  EXPECT_EQ(s.sectionRawSize, 16);
  EXPECT_EQ(s.sectionRawOffset, pe.rawOffsets[3]);
  // Success also leaves the file positioned at the section's data.
  EXPECT_EQ(reader.seekedTo, pe.rawOffsets[3]);
}

TEST(FindSetupSection, TheFirstOfTwoMatchingSectionsWins) {
  auto sections = sectionsWithSetup(6, 1);
  sections[4].name = ".setup";
  SetupSection s;
  ASSERT_EQ(find(synthetic_pe::make(sections).bytes, &s), 0);
  EXPECT_EQ(s.setupSectionIndex, 1);
}

TEST(FindSetupSection, SectionCountMustBe4To99) {
  struct Case {
    std::size_t count;
    int result;
  };
  const Case cases[] = {{3, kErrorSectionCount}, {4, 0}, {99, 0}, {100, kErrorSectionCount}};
  for (const Case& c : cases) EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(c.count, 2)).bytes), c.result) << c.count;
}

TEST(FindSetupSection, NamesCompareCaseSensitivelyUpToTheFirstZero) {
  EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 2, ".SETUP")).bytes), kNoSetupSection);
  EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 2, ".Setup")).bytes), kNoSetupSection);
  EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 2, ".setupx")).bytes), kNoSetupSection);
  // The explicit length 8 keeps the zero and the x behind it; from the bare literal the string
  // would stop at .setup.
  EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 2, std::string(".setup\0x", 8))).bytes), 0);
  EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 2, ".setu")).bytes), kNoSetupSection);
}

TEST(FindSetupSection, PeHeaderOffsetMustBe64To4096) {
  struct Case {
    std::uint16_t offset;
    int result;
  };
  const Case cases[] = {{63, kErrorPeHeaderOffset}, {64, 0}, {4096, 0}, {4097, kErrorPeHeaderOffset}};
  for (const Case& c : cases) {
    synthetic_pe::Layout layout;
    layout.peOffset = c.offset;
    // Without an optional header the table follows the 24 bytes of signature and COFF header, at
    // 88 for offset 64, so the finder must go by the stored size.
    layout.optionalHeaderSize = 0;
    EXPECT_EQ(find(synthetic_pe::make(sectionsWithSetup(4, 0), layout).bytes), c.result) << c.offset;
  }
}

TEST(FindSetupSection, TruncatedFiles) {
  const std::string bytes = synthetic_pe::make(sectionsWithSetup(4, 3)).bytes;
  // One byte of the offset field at 0x3C is left. Its value, 0x80, would be in range, so it is the
  // short read that fails.
  EXPECT_EQ(find(bytes.substr(0, 0x3D)), kErrorPeHeaderOffset);
  EXPECT_EQ(find(bytes.substr(0, 0x80 + 7)), kErrorSectionCount);
  // The table ends inside the .setup header's name: no such section.
  const std::int64_t setupHeader = 0x80 + 24 + 0xE0 + 3 * 40;
  // The 7 bytes left already hold .setup and its zero, but the name field needs all 8.
  EXPECT_EQ(find(bytes.substr(0, static_cast<std::size_t>(setupHeader + 7))), kNoSetupSection);
  // Name present, data pointer cut off.
  EXPECT_EQ(find(bytes.substr(0, static_cast<std::size_t>(setupHeader + 22))), kErrorSectionNoRawData);
}

TEST(FindSetupSection, DataPointerChecks) {
  auto pe = synthetic_pe::make(sectionsWithSetup(4, 1));
  // The header of section 1, whose data pointer is 20 bytes in. Each case overwrites that same
  // field, so nothing carries over.
  const std::int64_t header = pe.tableOffset + 40;
  synthetic_pe::put32(&pe.bytes, header + 20, 0);
  EXPECT_EQ(find(pe.bytes), kErrorSectionNoRawData);
  // A pointer above 2 GiB is a negative seek distance, which fails.
  synthetic_pe::put32(&pe.bytes, header + 20, 0x80000000u);
  EXPECT_EQ(find(pe.bytes), kErrorSectionSeek);
  // Beyond the end of the file is not an error here (seeking there works).
  synthetic_pe::put32(&pe.bytes, header + 20, 0x7FFFFFF0u);
  EXPECT_EQ(find(pe.bytes), 0);
}

}  // namespace
