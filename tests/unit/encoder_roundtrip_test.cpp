// Round trips through the runtime's decoder: whatever the encoder writes,
// unpackBlock must accept and turn back into exactly the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "builder/encoder.h"
#include "tests/unit/random_bytes.h"

namespace {

using builder::PackLevel;

// Every TEST_P below runs once for each entry, so a level added here is covered by all of them.
constexpr PackLevel kLevels[] = {PackLevel::Fast, PackLevel::Default, PackLevel::Best};

// The last copy may be cut short: "xyz" to 1000 bytes is 333 copies and a final "x". The unit must
// not be empty, or the loop would not end.
std::string repeatPattern(const std::string& unit, std::size_t n) {
  std::string s;
  while (s.size() < n) s += unit;
  s.resize(n);
  return s;
}

std::string sampleText(std::size_t n) {
  static const char* kWords[] = {"setup ", "archive ", "the ",    "installer ", "files\r\n",
                                 "folder ", "registry ", "of ",   "shortcut ",  "and ",
                                 "product ", "version ", "uninstall ", "Windows ", "data "};
  // The seed is fixed, so two calls with the same length return identical text and a shorter
  // result is the start of a longer one.
  std::mt19937 rng(7);
  std::string s;
  while (s.size() < n) s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
  s.resize(n);
  return s;
}

// Something shaped like machine code: short instruction-like patterns,
// small integers, repeated tables with slight changes.
std::string sampleBinary(std::size_t n) {
  std::mt19937 rng(11);
  std::string s;
  while (s.size() < n) {
    switch (rng() % 4) {
      case 0: s += std::string("\x55\x8b\xec\x83\xec", 5); break;
      case 1: { std::uint32_t v = rng() % 4096; s.append(reinterpret_cast<char*>(&v), 4); break; }
      // The length may be 0, which adds nothing in that round. The loop still ends because the
      // other cases always add bytes.
      case 2: s += std::string(rng() % 12, '\0'); break;
      default: s += static_cast<char>(rng() & 0xFF); break;
    }
  }
  s.resize(n);
  return s;
}

// Repeats whose natural copy distance is below 4, or that a naive encoder
// would cover with one copy longer than its distance.
std::string shortPeriods() {
  // Seven stretches of 1000 bytes with periods of 2, 3, 4, 1, 5, 2 and 4, then "tail": 7004 bytes
  // in which the best distance keeps changing.
  std::string s;
  for (const char* unit : {"ab", "xyz", "abcd", "q", "12345", "ab", "xyzw"}) s += repeatPattern(unit, 1000);
  s += "tail";
  return s;
}

struct Corpus {
  const char* name;
  std::string bytes;
};

std::vector<Corpus> corpus() {
  // The second text equals the first, so all of it can be found again 25000 bytes back, across
  // data that does not compress.
  std::string mixed = sampleText(20000) + randomBytes(5000, 3) + sampleText(20000);
  std::string farRepeat = randomBytes(300000, 5);
  farRepeat += sampleText(700000);
  // The repeat starts after 300000 + 700000 bytes, so its distance is exactly 1000000. substr
  // returns a separate copy, which makes appending the string to itself valid.
  farRepeat += farRepeat.substr(0, 300000);  // repeat reaching back ~1 MB
  return {
      {"empty", ""},
      {"one byte", "A"},
      {"two bytes", "AB"},
      {"three equal", "zzz"},
      {"four equal", "zzzz"},
      {"five bytes", "abcde"},
      {"eight same then one", "aaaaaaaab"},
      {"long zero run", std::string(200000, '\0')},
      {"long 0xFF run", std::string(70001, '\xff')},
      {"runs of varying length", [] {
         std::string s;
         // Run lengths go from 1 to 299. The byte value wraps after 255, so run 256 consists of
         // zeros, but neighbouring runs still differ.
         for (int i = 1; i < 300; ++i) s += std::string(static_cast<std::size_t>(i), static_cast<char>(i));
         return s;
       }()},
      {"short periods", shortPeriods()},
      {"text", sampleText(100000)},
      {"binary", sampleBinary(100000)},
      {"random", randomBytes(65536, 1)},
      {"random small", randomBytes(37, 2)},
      {"mixed", mixed},
      {"repeat at distance 4", repeatPattern("wxyz", 4096)},
      {"repeat at distance 5 then 3", repeatPattern("12345", 100) + repeatPattern("678", 100)},
      {"large block with far repeat", farRepeat},
  };
}

class EncoderRoundTrip : public ::testing::TestWithParam<PackLevel> {};

TEST_P(EncoderRoundTrip, DecodesBackToInput) {
  for (const Corpus& c : corpus()) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop because packBlock appends to its output. A reused string would
    // still hold the previous case's bytes in front of the new block.
    std::string packed;
    ASSERT_TRUE(builder::packBlock(c.bytes, GetParam(), packed));
    // Unpacks in place, so from here on packed holds the decoded bytes.
    ASSERT_TRUE(unpackBlock(&packed)) << "decoder refused the block";
    EXPECT_TRUE(packed == c.bytes) << "output differs from the input";
  }
}

TEST_P(EncoderRoundTrip, PacksRedundantDataSmall) {
  // The limits hold for every level, the fastest included. A megabyte of zeros has to fit in 64
  // bytes, and the text in 66666, a third of its size rounded down.
  const struct {
    const char* name;
    std::string bytes;
    std::size_t maxPacked;
  } cases[] = {
      {"zero run", std::string(1 << 20, '\0'), 64},
      {"period two", repeatPattern("ab", 1 << 20), 4096},
      {"period three", repeatPattern("xyz", 1 << 20), 4096},
      {"text", sampleText(200000), 200000 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string packed;
    ASSERT_TRUE(builder::packBlock(c.bytes, GetParam(), packed));
    EXPECT_LE(packed.size(), c.maxPacked);
  }
}

TEST_P(EncoderRoundTrip, RandomDataGrowsOnlySlightly) {
  // Random bytes offer almost no repeats. Of the 64 spare bytes the block header takes eight,
  // which leaves 56 for everything else.
  const std::string input = randomBytes(100000, 9);
  std::string packed;
  ASSERT_TRUE(builder::packBlock(input, GetParam(), packed));
  // Literal runs cost 8 bits a byte plus a header that grows with the log
  // of the run length.
  EXPECT_LE(packed.size(), input.size() + 64);
}

// The generated suffix becomes part of the test name, where gtest demands unique names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, EncoderRoundTrip, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return std::string(builder::packLevelName(info.param)); });

TEST(EncoderBlock, EmptyInputIsTheEightByteHeader) {
  std::string packed;
  ASSERT_TRUE(builder::packBlock(std::string(), PackLevel::Default, packed));
  // The four magic bytes and four zeros, with no token behind them. The length is given because
  // the literal contains zeros.
  EXPECT_EQ(packed, std::string("\xA1\x2B\xC7\x9E\0\0\0\0", 8));
}

TEST(EncoderBlock, AppendsToExistingBytes) {
  std::string out = "prefix";
  const std::string input = sampleText(5000);
  ASSERT_TRUE(builder::packBlock(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                                 PackLevel::Best, out));
  ASSERT_EQ(out.substr(0, 6), "prefix");
  // Cuts off the six prefix bytes, since the decoder expects the block's magic at the start of the
  // string.
  std::string block = out.substr(6);
  ASSERT_TRUE(unpackBlock(&block));
  EXPECT_EQ(block, input);
}

TEST(EncoderBlock, SingleByteIsOneLiteralToken) {
  std::string packed;
  ASSERT_TRUE(builder::packBlock(std::string("A"), PackLevel::Best, packed));
  // Tag 0, V(2,2) of 0 = "0" + "00", then 8 bits: 12 bits -> 2 bytes.
  ASSERT_EQ(packed.size(), 10u);
  EXPECT_EQ(static_cast<std::uint8_t>(packed[8]), 0x10);  // 'A' << 4, low nibble the header
  // 'A' is 0x41, and shifted by the four header bits it becomes 0x410. The low byte 0x10 is stored
  // first, and the remaining 4 lands here below four unused zero bits.
  EXPECT_EQ(static_cast<std::uint8_t>(packed[9]), 0x04);
}

TEST(EncoderLevels, ParseNames) {
  // Each successful parse below asks for a level other than the current one, so a call that
  // returned true without storing anything would be noticed.
  PackLevel level = PackLevel::Fast;
  EXPECT_TRUE(builder::parsePackLevel("best", &level));
  EXPECT_EQ(level, PackLevel::Best);
  EXPECT_TRUE(builder::parsePackLevel("default", &level));
  EXPECT_EQ(level, PackLevel::Default);
  EXPECT_TRUE(builder::parsePackLevel("fast", &level));
  EXPECT_EQ(level, PackLevel::Fast);
  // Names are case-sensitive, and an empty name is refused rather than taken as the default.
  EXPECT_FALSE(builder::parsePackLevel("Best", &level));
  EXPECT_FALSE(builder::parsePackLevel("", &level));
}

}  // namespace
