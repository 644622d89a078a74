/*
 * Pins down the archive checksum and the XOR scrambling by literal values. The checksum starts
 * from a fixed seed, adds complete little-endian words, then the remaining bytes as signed values,
 * then the length. Descrambling works in place on a string of whatever length and undoes itself
 * when repeated with the same word.
 */
#include <gtest/gtest.h>

#include <string>

#include "archive/checksum.h"
#include "archive/descramble.h"

namespace {

// A null pointer wins over a positive length, and a negative length counts as empty.
TEST(ArchiveChecksum, EmptyOrAbsentRangeGivesTheSeed) {
  EXPECT_EQ(ArchiveChecksum(nullptr, 10), ChecksumSeed);
  EXPECT_EQ(ArchiveChecksum("abc", 0), ChecksumSeed);
  EXPECT_EQ(ArchiveChecksum("abc", -3), ChecksumSeed);
  EXPECT_EQ(ArchiveChecksum(std::string()), ChecksumSeed);
  EXPECT_NE(ChecksumSeed, 0u);
}

TEST(ArchiveChecksum, SumsWordsThenSignedTailBytesThenLength) {
  struct Case {
    std::string bytes;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"abc", ChecksumSeed + 0x61 + 0x62 + 0x63 + 3},
      // A lone 0xFF counts as -1 and the length as +1.
      {"\xFF", ChecksumSeed},
      {std::string("\x80\x01", 2), ChecksumSeed - 0x80 + 1 + 2},
      {"abcd", ChecksumSeed + 0x64636261u + 4},
      {"abcdefg", ChecksumSeed + 0x64636261u + 'e' + 'f' + 'g' + 7},
      // Complete words are unsigned and wrap around.
      {std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), ChecksumSeed + 0xFFFFFFFFu + 0xFFFFFFFFu + 8},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveChecksum(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

TEST(ArchiveChecksum, TheSeedIsPartOfTheFormat) {
  // Archives written by any earlier builder carry checksums over this seed.
  EXPECT_EQ(ChecksumSeed, 0x7E3B19C5u);
  // 0x61 + 0x62 + 0x63 + 3 is 0x129, and 0x7E3B19C5 + 0x129 gives 0x7E3B1AEE.
  EXPECT_EQ(ArchiveChecksum(std::string("abc")), 0x7E3B1AEEu);
}

TEST(Descramble, XorsWithTheWordsLittleEndianPattern) {
  std::string bytes("\x00\x00\x00\x00\x00\x00\x00", 7);
  descramble(&bytes, 0x44332211u);
  // The pattern starts with the word's low byte and is cut off in the last, incomplete group of
  // three bytes.
  EXPECT_EQ(bytes, std::string("\x11\x22\x33\x44\x11\x22\x33", 7));

  std::string text = "settings!";
  const std::string original = text;
  descramble(&text, 0xA5C3E10Fu);
  EXPECT_NE(text, original);
  EXPECT_EQ(text.size(), original.size());
  descramble(&text, 0xA5C3E10Fu);
  EXPECT_EQ(text, original);

  std::string empty;
  descramble(&empty, 0x12345678u);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
