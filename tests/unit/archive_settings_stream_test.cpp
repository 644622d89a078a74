/*
 * Pins down SettingsStream, a byte string with one position shared by reads and writes, and the
 * helpers that take texts, counted bytes, numbers and raw records from it. A read past the end
 * copies what is left, fills the rest with zeros, moves to the end and returns false. Many
 * destinations start with a marker value, so that a zero or an emptied string must come from the
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/settings_stream.h"

namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(SettingsStream, ShortReadCopiesWhatIsThereZeroFillsAndFails) {
  SettingsStream stream(bytes({1, 2, 3, 4, 5, 6}));
  char buffer[4];
  ASSERT_TRUE(stream.read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), bytes({1, 2, 3, 4}));
  std::memset(buffer, 0x77, sizeof buffer);
  EXPECT_FALSE(stream.read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), bytes({5, 6, 0, 0}));
  // Two bytes were left, so the position goes from 4 to 6, not to 8.
  EXPECT_EQ(stream.position, 6);
  // At the end every read fails with zeros.
  std::memset(buffer, 0x77, sizeof buffer);
  EXPECT_FALSE(stream.read(buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), bytes({0, 0}));
}

TEST(SettingsStream, ZeroNegativeAndMissingDestination) {
  SettingsStream stream(bytes({9, 8}));
  char buffer[2] = {0x55, 0x55};
  EXPECT_TRUE(stream.read(buffer, 0));
  // Unlike a short read, a negative count or null destination zeroes nothing and leaves the
  // position alone.
  EXPECT_FALSE(stream.read(buffer, -1));
  EXPECT_FALSE(stream.read(nullptr, 1));
  EXPECT_EQ(buffer[0], 0x55);
  EXPECT_EQ(stream.position, 0);
}

TEST(SettingsStream, WriteGrowsOverwritesAndAdvances) {
  SettingsStream stream;
  stream.write("abc", 3);
  stream.write("de", 2);
  EXPECT_EQ(stream.data, "abcde");
  EXPECT_EQ(stream.position, 5);
  // Three bytes written at 3 replace "de" and add one more, so the data grows from 5 to 6.
  stream.position = 3;
  stream.write("XYZ", 3);
  EXPECT_EQ(stream.data, "abcXYZ");
  stream.write("", 0);
  EXPECT_EQ(stream.data, "abcXYZ");

  // Read back through the read side of the same object.
  stream.position = 0;
  char buffer[6];
  EXPECT_TRUE(stream.read(buffer, 6));
  EXPECT_EQ(std::string(buffer, 6), "abcXYZ");
}

TEST(SettingsStreamReaders, Text) {
  struct Case {
    std::string data;
    bool result;
    std::string text;
    std::int32_t position;
  };
  // The zero is consumed but not stored, so "abc" takes 4 bytes. Empty data fails, yet still
  // clears the text.
  const Case cases[] = {
      {std::string("abc\0def", 7), true, "abc", 4},
      {std::string("\0x", 2), true, "", 1},
      {"abc", true, "abc", 3},  // the end of the data ends the text too
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    SettingsStream stream(c.data);
    std::string text = "old";
    EXPECT_EQ(readText(&stream, &text), c.result) << testing::PrintToString(c.data);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(stream.position, c.position);
  }
}

TEST(SettingsStreamReaders, CountedBytes) {
  struct Case {
    const char* what;
    std::string data;
    bool result;
    std::string target;
  };
  // The length is a signed 32-bit word. A negative one is refused with the target untouched, while
  // one the data cannot fill empties it and fails. With no data the result is that of length 0.
  const Case cases[] = {
      {"length 3", bytes({3, 0, 0, 0, 'x', 'y', 'z', '!'}), true, "xyz"},
      {"length 0 empties", bytes({0, 0, 0, 0, 'x'}), true, ""},
      {"negative keeps", bytes({0xFF, 0xFF, 0xFF, 0xFF, 'x'}), false, "old"},
      {"short read empties", bytes({5, 0, 0, 0, 'a', 'b'}), false, ""},
      {"huge length empties", bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}), false, ""},
      {"no length at all", "", true, ""},
  };
  for (const Case& c : cases) {
    SettingsStream stream(c.data);
    std::string target = "old";
    EXPECT_EQ(readCountedBytes(&stream, &target), c.result) << c.what;
    EXPECT_EQ(target, c.target) << c.what;
  }
  // A failed counted read leaves the stream at its end, like any short read.
  SettingsStream stream(bytes({0xFF, 0xFF, 0xFF, 0x7F, 'a'}));
  std::string target;
  readCountedBytes(&stream, &target);
  // Four length bytes plus the one byte present.
  EXPECT_EQ(stream.position, 5);
}

TEST(SettingsStreamReaders, NumbersAreLittleEndianAndZeroFilledWhenShort) {
  SettingsStream stream(bytes({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xAA}));
  std::uint32_t word = 0;
  std::int16_t half = 0;
  std::uint16_t last = 0xFFFF;
  EXPECT_TRUE(readNumber(&stream, &word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_TRUE(readNumber(&stream, &half));
  EXPECT_EQ(half, -2);
  // One byte is left for a two-byte number; the starting value 0xFFFF makes the zeroed high byte
  // visible.
  EXPECT_FALSE(readNumber(&stream, &last));
  EXPECT_EQ(last, 0x00AA);

  SettingsStream raw(bytes({1, 2, 3}));
  char record[3];
  EXPECT_TRUE(readRaw(&raw, record, 3));
  EXPECT_EQ(std::string(record, 3), bytes({1, 2, 3}));
}

}  // namespace
