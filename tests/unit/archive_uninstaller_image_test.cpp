#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_errors.h"
#include "archive/checksum.h"
#include "archive/image_reader.h"
#include "archive/pe_checksum.h"
#include "archive/pe_section.h"
#include "archive/uninstaller_image.h"
#include "archive_synthetic_pe.h"

namespace {

using synthetic_pe::get16;
using synthetic_pe::get32;
using synthetic_pe::Section;

const std::string kArchive = std::string(0x600, 'S');

struct Built {
  synthetic_pe::Pe pe;
  SetupSection section;
  UninstallerImageInput input;
};

// A PE with .text, .data, .rsrc and the .setup section at index `at`.
Built build(std::size_t at, const std::string& appended = "") {
  Built b;
  synthetic_pe::Layout layout;
  layout.appended = appended;
  b.pe = synthetic_pe::make(synthetic_pe::standardSections({{".setup", kArchive, 0x9000}}, at), layout);
  MemoryImageReader reader(b.pe.bytes.data(), b.pe.bytes.size());
  EXPECT_EQ(findSetupSection(&reader, &b.section), 0);
  b.input.ownFileSize = static_cast<std::int32_t>(b.pe.bytes.size());
  b.input.section = b.section;
  return b;
}

int run(const Built& b, std::string* image) {
  MemoryImageReader reader(b.pe.bytes.data(), b.pe.bytes.size());
  return buildUninstallerImage(&reader, b.input, image);
}

// The image with its PE file checksum filled in, as the builder leaves
// every image it hands out.
std::string withChecksum(std::string image, const SetupSection& s) {
  synthetic_pe::put32(&image, s.peHeaderOffset + 88, PeFileChecksum(image, s.peHeaderOffset + 88u));
  return image;
}

// What the image must be, built the other way round: the file without the
// section's bytes, the header fields reduced, and the region from the
// .setup slot to 80 bytes behind the table shifted up by one slot.
std::string expectedImage(const Built& b) {
  const SetupSection& s = b.section;
  const std::string& file = b.pe.bytes;
  std::string e = file.substr(0, static_cast<std::size_t>(s.sectionRawOffset)) +
                  file.substr(static_cast<std::size_t>(s.sectionRawOffset + s.sectionRawSize));
  synthetic_pe::put16(&e, s.peHeaderOffset + 6, s.sectionCount - 1u);
  synthetic_pe::put32(&e, s.peHeaderOffset + 32, synthetic_pe::kInitializedData - kArchive.size());
  synthetic_pe::put32(&e, s.peHeaderOffset + 80, synthetic_pe::kSizeOfImage - kArchive.size());
  const std::int64_t tableEnd = b.pe.tableOffset + 40 * s.sectionCount;
  e.replace(s.setupHeaderOffset, tableEnd + 40 - s.setupHeaderOffset,
            file.substr(s.setupHeaderOffset + 40, tableEnd + 40 - s.setupHeaderOffset));
  for (int i = s.setupSectionIndex; i < s.sectionCount - 1; ++i) {
    const std::int64_t slot = b.pe.tableOffset + 40 * i;
    synthetic_pe::put32(&e, slot + 20, get32(e, slot + 20) - static_cast<std::uint32_t>(kArchive.size()));
  }
  return withChecksum(e, s);
}

TEST(UninstallerImage, SetupSectionLast) {
  const Built b = build(3, "APPENDED-TAIL");
  std::string image;
  ASSERT_EQ(run(b, &image), 0);
  EXPECT_EQ(image, expectedImage(b));
  EXPECT_EQ(get16(image, 0x80 + 6), 3);
  // The old last slot now holds the 40 bytes that followed the table.
  const std::int64_t lastSlot = b.pe.tableOffset + 3 * 40;
  EXPECT_EQ(image.substr(lastSlot, 40), b.pe.bytes.substr(lastSlot + 40, 40));
  EXPECT_EQ(image.substr(image.size() - 13), "APPENDED-TAIL");
}

TEST(UninstallerImage, SetupSectionInTheMiddle) {
  const Built b = build(1);
  std::string image;
  ASSERT_EQ(run(b, &image), 0);
  EXPECT_EQ(image, expectedImage(b));
  // Every remaining header still points at its own data in the image.
  const char expectedFill[] = {'T', 'D', 'R'};
  for (int i = 0; i < 3; ++i) {
    const std::int64_t slot = b.pe.tableOffset + 40 * i;
    const std::uint32_t pointer = get32(image, slot + 20);
    const std::uint32_t size = get32(image, slot + 16);
    ASSERT_LE(pointer + size, image.size()) << i;
    EXPECT_EQ(image.substr(pointer, size), std::string(size, expectedFill[i])) << i;
  }
  EXPECT_EQ(image.find(kArchive), std::string::npos);
}

TEST(UninstallerImage, ImageChecksumOnlyWithTheFlagBit) {
  Built b = build(3);
  const std::string before = b.pe.bytes.substr(0, static_cast<std::size_t>(b.section.sectionRawOffset));
  b.input.imageChecksum = ArchiveChecksum(before.data() + 348, static_cast<std::int64_t>(before.size()) - 348);
  std::string image;
  b.input.flagWord2 = 0x1;
  EXPECT_EQ(run(b, &image), 0);

  // A changed byte before the section (a new icon, say).
  b.pe.bytes[0x400] ^= 0x5A;
  EXPECT_EQ(run(b, &image), kErrorImageChecksum);
  b.input.flagWord2 = 0xFFFFFFFEu;
  EXPECT_EQ(run(b, &image), 0);
  // Bytes before offset 348 are not covered.
  b.pe.bytes[0x400] ^= 0x5A;
  b.pe.bytes[300] ^= 0x01;
  b.input.flagWord2 = 0x1;
  EXPECT_EQ(run(b, &image), 0);
}

TEST(UninstallerImage, Patch) {
  struct Case {
    const char* what;
    std::int64_t offset;  // from the end of the image when negative
    bool fromEnd;
    std::size_t length;
    bool written;
  };
  const Case cases[] = {
      {"inside", 0x200, false, 6, true},
      {"at the start", 0, false, 2, true},
      {"ending at the last byte", -6, true, 6, true},
      {"one byte past the end", -5, true, 6, false},
      {"negative offset", -1, false, 4, false},
      {"empty patch", 0x200, false, 0, false},
  };
  for (const Case& c : cases) {
    Built b = build(3, "TAILBYTES");
    std::string plain;
    ASSERT_EQ(run(b, &plain), 0);
    const std::int64_t offset = c.fromEnd ? static_cast<std::int64_t>(plain.size()) + c.offset : c.offset;
    b.input.patchOffset = static_cast<std::int32_t>(offset);
    b.input.patchBytes = std::string(c.length, '#');
    std::string image;
    ASSERT_EQ(run(b, &image), 0) << c.what;
    ASSERT_EQ(image.size(), plain.size()) << c.what;
    if (c.written) {
      std::string expected = plain;
      expected.replace(static_cast<std::size_t>(offset), c.length, c.length, '#');
      EXPECT_EQ(image, withChecksum(expected, b.section)) << c.what;
    } else {
      EXPECT_EQ(image, plain) << c.what;
    }
  }
}

// Reads only the first `limit` bytes of the file.
class ShortReader final : public ImageReader {
 public:
  ShortReader(const std::string& bytes, std::size_t limit) : memory_(bytes.data(), limit) {}
  bool readAt(std::int64_t offset, void* buffer, std::int32_t count) override {
    return memory_.readAt(offset, buffer, count);
  }
  bool seekTo(std::int32_t offset) override { return memory_.seekTo(offset); }

 private:
  MemoryImageReader memory_;
};

TEST(UninstallerImage, ChecksumIsTheFileChecksumOfTheImage) {
  // Known answers of the PE checksum: words folded to 16 bits, the field
  // skipped, the length added.
  EXPECT_EQ(PeFileChecksum("", 0), 0u);
  EXPECT_EQ(PeFileChecksum(std::string("\x01\x02\x03", 3), 100), 0x0201u + 0x03u + 3u);
  EXPECT_EQ(PeFileChecksum(std::string("\xff\xff\x02\x00\xAA\xBB\xCC\xDD", 8), 4), 0x0002u + 8u);
  const Built b = build(1, "TAIL");
  std::string image;
  ASSERT_EQ(run(b, &image), 0);
  const std::uint32_t stored = get32(image, 0x80 + 88);
  EXPECT_NE(stored, 0u);
  EXPECT_EQ(stored, PeFileChecksum(image, 0x80 + 88));
}

// A signed setup: the optional header's certificate table entry points at a
// certificate appended behind the section (as signing tools place it).
// The uninstaller keeps no entry and, when the certificate lies behind the
// section, none of its bytes.
TEST(UninstallerImage, SignatureIsDroppedFromTheImage) {
  const std::string kCertificate = "CERTIFICATE-TABLE-BYTES!";
  struct Case {
    const char* what;
    std::uint16_t magic;
    std::int64_t directories;  // offset of the data directories in the optional header
    std::uint32_t directoryCount;
    bool pointsInsideTheHeaders;  // an entry that does not point behind the section
    bool cut;                     // the certificate bytes leave the image
    bool cleared;                 // the entry is zeroed
  } cases[] = {
      {"PE32", 0x10B, 96, 16, false, true, true},
      {"PE32+", 0x20B, 112, 16, false, true, true},
      {"entry elsewhere", 0x10B, 96, 16, true, false, true},
      {"no certificate directory", 0x10B, 96, 4, false, false, false},
  };
  for (const Case& c : cases) {
    synthetic_pe::Layout layout;
    layout.optionalHeaderSize = 0xF0;
    layout.appended = "TAIL" + kCertificate;
    Built b;
    b.pe = synthetic_pe::make(synthetic_pe::standardSections({{".setup", kArchive, 0x9000}}, 1), layout);
    const std::int64_t optional = 0x80 + 24;
    const std::int64_t entry = optional + c.directories + 4 * 8;
    synthetic_pe::put16(&b.pe.bytes, optional, c.magic);
    synthetic_pe::put32(&b.pe.bytes, optional + c.directories - 4, c.directoryCount);
    const std::uint32_t certificateAt =
        c.pointsInsideTheHeaders ? 0x40 : static_cast<std::uint32_t>(b.pe.bytes.size() - kCertificate.size());
    synthetic_pe::put32(&b.pe.bytes, entry, certificateAt);
    synthetic_pe::put32(&b.pe.bytes, entry + 4, static_cast<std::uint32_t>(kCertificate.size()));
    MemoryImageReader reader(b.pe.bytes.data(), b.pe.bytes.size());
    ASSERT_EQ(findSetupSection(&reader, &b.section), 0) << c.what;
    b.input.ownFileSize = static_cast<std::int32_t>(b.pe.bytes.size());
    b.input.section = b.section;

    std::string image;
    ASSERT_EQ(run(b, &image), 0) << c.what;
    EXPECT_EQ(get32(image, entry) == 0 && get32(image, entry + 4) == 0, c.cleared) << c.what;
    EXPECT_EQ(image.find(kCertificate) == std::string::npos, c.cut) << c.what;
    const std::size_t expectedSize = b.pe.bytes.size() - kArchive.size() - (c.cut ? kCertificate.size() : 0);
    EXPECT_EQ(image.size(), expectedSize) << c.what;
    EXPECT_EQ(image.substr(image.size() - (c.cut ? 4 : 4 + kCertificate.size()), 4), "TAIL") << c.what;
    EXPECT_EQ(get32(image, 0x80 + 88), PeFileChecksum(image, 0x80 + 88)) << c.what;
  }
}

TEST(UninstallerImage, ReadFailures) {
  Built b = build(3, "TAIL");
  std::string image = "untouched";
  {
    ShortReader reader(b.pe.bytes, static_cast<std::size_t>(b.section.sectionRawOffset) - 1);
    EXPECT_EQ(buildUninstallerImage(&reader, b.input, &image), kErrorImageRead);
  }
  {
    ShortReader reader(b.pe.bytes, b.pe.bytes.size() - 1);
    EXPECT_EQ(buildUninstallerImage(&reader, b.input, &image), kErrorImageTailRead);
  }
  EXPECT_EQ(image, "untouched");
  // The section cannot start beyond the end of the file.
  b.input.ownFileSize = b.section.sectionRawOffset - 1;
  EXPECT_EQ(run(b, &image), kErrorImageRead);
}

TEST(UninstallerImage, NoTailWhenTheSectionEndsTheFile) {
  const Built b = build(3);
  std::string image;
  ASSERT_EQ(run(b, &image), 0);
  EXPECT_EQ(image.size(), static_cast<std::size_t>(b.section.sectionRawOffset));
}

TEST(UninstallerImage, SectionTableOutsideTheCopyIsRefused) {
  // A header table that claims to run past the bytes before the section: the
  // slot move would leave the copy.
  Built b = build(3);
  b.input.section.setupHeaderOffset = b.section.sectionRawOffset - 60;
  std::string image;
  EXPECT_EQ(run(b, &image), kErrorImageRead);
}

}  // namespace
