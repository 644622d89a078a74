/*
 * Builds packed blocks bit by bit and checks what unpackBlock and BitReader make of them.
 * BitWriter collects the token bits, and block() puts the magic and the output size in front, each
 * as four bytes with the lowest first. A table of good and broken blocks goes through the in-place
 * form, then separate tests cover the magic, the pointer form, bit alignment and the reader alone.
 * The declared size is independent of the tokens, so malformed streams are made with the same
 * tools as good ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/bit_reader.h"
#include "archive/unpack.h"

namespace {

// Writes fields least significant bit first, bit i of the stream going to
// bit (i mod 8) of byte (i div 8).
class BitWriter {
 public:
  // Bits of the value above the width are silently dropped, which is why number() checks the fit
  // itself.
  BitWriter& bits(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bit(static_cast<int>(value >> i & 1));
    return *this;
  }
  BitWriter& bit(int b) {
    // A byte starts as zero, so the unused high bits of the last byte stay zero: the literal "abc"
    // takes 28 bits and leaves four.
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (count_ % 8));
    ++count_;
    return *this;
  }
  // V(base, step) with `prefix` one-bits: the value in base + prefix x step bits.
  BitWriter& number(std::uint32_t value, int base, int step, int prefix = 0) {
    // The one-bits tell the reader how wide the value is, and the zero ends them. With base 2,
    // step 2 and prefix 1, the value 8 becomes 1, 0 and then 0, 0, 0, 1.
    for (int i = 0; i < prefix; ++i) bit(1);
    bit(0);
    int width = base + prefix * step;
    if (width > 32) width = 32;
    // The width is tested first because shifting a 32-bit value by 32 is undefined. A value that
    // does not fit records a failure, but its low bits are still written.
    if (width < 32 && (value >> width) != 0) ADD_FAILURE() << value << " does not fit in " << width << " bits";
    return bits(value, width);
  }
  // The count is stored less one. Without a prefix it has two bits, enough for 1 to 4 bytes;
  // prefix 1 gives four bits and up to 16 bytes. The text must not be empty, since size() - 1
  // would wrap.
  BitWriter& literal(const std::string& text, int prefix = 0) {
    bit(0).number(static_cast<std::uint32_t>(text.size() - 1), 2, 2, prefix);
    for (unsigned char c : text) bits(c, 8);
    return *this;
  }
  // Length and distance are stored less 4, so neither may be smaller. The default widths of 2 and
  // 12 bits cover lengths 4 to 7 and distances 4 to 4099; length 8 needs lengthPrefix 1.
  BitWriter& reference(std::uint32_t length, std::uint32_t distance, int lengthPrefix = 0, int distancePrefix = 0) {
    return bit(1).bit(0).number(length - 4, 2, 1, lengthPrefix).number(distance - 4, 12, 2, distancePrefix);
  }
  // The count is stored less 3, so the single default bit covers runs of 3 and 4. A run of 3000
  // stores 2997, which needs 12 bits and therefore prefix 11.
  BitWriter& run(char byte, std::uint32_t count, int prefix = 0) {
    return bit(1).bit(1).bits(static_cast<unsigned char>(byte), 8).number(count - 3, 1, 1, prefix);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::int64_t count_ = 0;
};

// The size is the unpacked length the header claims. Going through unsigned makes -1 come out as
// four 0xFF bytes.
std::string block(std::int32_t size, const BitWriter& tokens, std::uint32_t magic = kPackedBlockMagic) {
  std::string b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(magic >> (8 * i)));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(static_cast<std::uint32_t>(size) >> (8 * i)));
  return b + tokens.bytes();
}

// When ok is false, output is not looked at: the data is compared with input instead.
struct DecodeCase {
  const char* what;
  std::string input;
  bool ok;
  std::string output;
};

// Many rows sit on either side of a limit. After four bytes of output, length 4 at distance 4 is
// accepted; length 5 at distance 4 would overlap its own output, and distance 5 reaches before the
// start. A token that would pass the declared size is refused, not cut short, while bits after the
// size is reached are ignored: the same 56 token bits fail with size 9 and pass with size 8.
std::vector<DecodeCase> decodeCases() {
  const std::string abcd = "abcd";
  return {
      {"empty block of exactly 8 bytes", block(0, BitWriter()), true, ""},
      {"size 0 ignores the token bits", block(0, BitWriter().literal("zz")), true, ""},
      {"7 bytes cannot hold the size", block(0, BitWriter()).substr(0, 7), false, ""},
      {"negative size", block(-1, BitWriter().literal("a")), false, ""},
      {"literal run", block(3, BitWriter().literal("abc")), true, "abc"},
      {"literal run of 4 at the smallest width", block(4, BitWriter().literal(abcd)), true, abcd},
      {"literal run with a widened count", block(9, BitWriter().literal("abcdefghi", 1)), true, "abcdefghi"},
      {"back-reference", block(8, BitWriter().literal(abcd).reference(4, 4)), true, "abcdabcd"},
      {"back-reference of 7 at distance 7", block(14, BitWriter().literal("abcdefg", 1).reference(7, 7)), true,
       "abcdefgabcdefg"},
      {"back-reference with a widened length",
       block(24, BitWriter().literal(abcd).literal(abcd).literal(abcd).literal(abcd).reference(8, 16, 1)), true,
       "abcdabcdabcdabcdabcdabcd"},
      {"back-reference beyond the output", block(9, BitWriter().literal(abcd).reference(5, 5)), false, ""},
      {"overlapping back-reference", block(9, BitWriter().literal(abcd).reference(5, 4)), false, ""},
      {"byte run of 3", block(3, BitWriter().run('x', 3)), true, "xxx"},
      {"byte run of 4", block(5, BitWriter().literal("a").run('x', 4)), true, "axxxx"},
      {"byte run with a widened count", block(6, BitWriter().run('y', 6, 1)), true, "yyyyyy"},
      {"long byte run in pieces", block(3000, BitWriter().run('\0', 3000, 11)), true, std::string(3000, '\0')},
      // 54 bits of tokens, then a literal token bit and a single bit before the end.
      {"literal with one count bit left fails", block(9, BitWriter().literal(abcd).reference(4, 4).bit(0).bit(0)),
       false, ""},
      {"the same bits once the size is reached", block(8, BitWriter().literal(abcd).reference(4, 4).bit(0).bit(0)),
       true, "abcdabcd"},
      {"bits left over after the last token", block(1, BitWriter().literal("q").bits(0x15, 5)), true, "q"},
      {"literal overshooting the size", block(3, BitWriter().literal(abcd)), false, ""},
      {"byte run overshooting the size", block(3, BitWriter().run('x', 4)), false, ""},
      {"back-reference overshooting the size", block(7, BitWriter().literal(abcd).reference(4, 4)), false, ""},
      {"token bits end before the size is reached", block(5, BitWriter().literal(abcd)), false, ""},
      {"no token bits at all", block(1, BitWriter()), false, ""},
      {"literal bytes cut off", block(3, BitWriter().literal("abc")).substr(0, 10), false, ""},
      {"byte run without its count", block(11, BitWriter().literal(abcd).reference(4, 4).bit(1).bit(1).bits('x', 8)),
       false, ""},
      // Counts are 32-bit: V = 0xFFFFFFFF plus one wraps to an empty literal run.
      {"wrapped literal count appends nothing",
       block(1, BitWriter().bit(0).number(0xFFFFFFFFu, 2, 2, 15).literal("k")), true, "k"},
      {"huge byte run count", block(100, BitWriter().run('x', 0x7FFFFFF0u, 30)), false, ""},
      {"distance prefix reaching 32 bits",
       block(8, BitWriter().literal(abcd).reference(4, 0xFFFFFFF0u, 0, 10)), false, ""},
  };
}

TEST(UnpackBlock, DecodesOrRefusesHandMadeStreams) {
  for (const DecodeCase& c : decodeCases()) {
    std::string data = c.input;
    const bool ok = unpackBlock(&data);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (c.ok)
      EXPECT_EQ(data, c.output) << c.what;
    else
      EXPECT_EQ(data, c.input) << c.what << ": a failed unpack must leave the block unchanged";
  }
}

TEST(UnpackBlock, TheDocumentedExample) {
  // The explicit length is needed because the size field contains zero bytes. The tokens begin
  // with four header bits, so each letter straddles two bytes: 0x18 holds the header and the low
  // half of 'a' (0x61).
  std::string data("\xA1\x2B\xC7\x9E\x03\x00\x00\x00\x18\x26\x36\x06", 12);
  EXPECT_EQ(data, block(3, BitWriter().literal("abc")));
  ASSERT_TRUE(unpackBlock(&data));
  EXPECT_EQ(data, "abc");
}

TEST(UnpackBlock, AnyChangedMagicBitIsRefused) {
  const std::string good = block(3, BitWriter().literal("abc"));
  for (int bit = 0; bit < 32; ++bit) {
    std::string data = block(3, BitWriter().literal("abc"), kPackedBlockMagic ^ (1u << bit));
    EXPECT_FALSE(unpackBlock(&data)) << bit;
  }
  // The unchanged block must still unpack, or the refusals above would say nothing about the
  // magic.
  std::string data = good;
  EXPECT_TRUE(unpackBlock(&data));
}

TEST(UnpackBlock, ViewFormReplacesTheOutputOnlyOnSuccess) {
  const std::string packed = block(3, BitWriter().literal("abc"));
  std::string out = "previous";
  EXPECT_TRUE(unpackBlock(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(), &out));
  EXPECT_EQ(out, "abc");
  out = "previous";
  // Dropping the last byte removes only the upper half of 'c', so "ab" is still complete in the
  // input, yet none of it may reach out.
  EXPECT_FALSE(unpackBlock(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size() - 1, &out));
  EXPECT_EQ(out, "previous");
  EXPECT_FALSE(unpackBlock(nullptr, 12, &out));
  EXPECT_FALSE(unpackBlock(static_cast<std::string*>(nullptr)));
}

TEST(UnpackBlock, LiteralsAtEveryBitAlignment) {
  // A one-byte run of bits in front shifts the literal bytes off byte
  // boundaries: each of the 8 alignments must give the same bytes.
  for (int shift = 0; shift < 8; ++shift) {
    // The last literal has four header bits, so its letters start at bit 16 + 15 x shift. For
    // shift 3 that is bit 61, three before the boundary at 64.
    BitWriter w;
    w.run('-', 3);  // 12 bits
    // 15 bits each, so the literal bytes below start `shift` bits before a
    // byte boundary.
    for (int i = 0; i < shift; ++i) w.literal("s", 1);
    w.literal("WXYZ");
    std::string data = block(3 + shift + 4, w);
    ASSERT_TRUE(unpackBlock(&data)) << shift;
    EXPECT_EQ(data, "---" + std::string(static_cast<std::size_t>(shift), 's') + "WXYZ") << shift;
  }
}

TEST(BitReader, SingleBitsPastTheEndReadZeroWithoutMoving) {
  const std::uint8_t data[] = {0x05};
  BitReader r(data, 1, 0);
  EXPECT_EQ(r.readBit(), 1u);
  EXPECT_EQ(r.readBit(), 0u);
  EXPECT_EQ(r.readBit(), 1u);
  r.position = 8;
  EXPECT_EQ(r.readBit(), 0u);
  EXPECT_EQ(r.position, 8);
  r.position = -1;
  EXPECT_EQ(r.readBit(), 0u);
  EXPECT_EQ(r.position, -1);
}

TEST(BitReader, FieldsAreLeastSignificantBitFirstAcrossBytes) {
  const std::uint8_t data[] = {0xAB, 0xCD, 0xEF, 0x12, 0x34};
  // Starting at bit 4, the high half of 0xAB becomes the low digit and the low half of 0xCD the
  // high one, giving 0xDA.
  BitReader r(data, sizeof data, 4);
  std::uint32_t v = 0;
  ASSERT_TRUE(r.readBits(8, &v));
  EXPECT_EQ(v, 0xDAu);
  ASSERT_TRUE(r.readBits(28, &v));
  EXPECT_EQ(v, 0x3412EFCu);
  EXPECT_EQ(r.position, 40);

  BitReader full(data, sizeof data, 0);
  ASSERT_TRUE(full.readBits(32, &v));
  EXPECT_EQ(v, 0x12EFCDABu);

  BitReader edge(data, sizeof data, 36);
  EXPECT_FALSE(edge.readBits(5, &v));  // only 4 left: nothing is read
  EXPECT_EQ(edge.position, 36);
  EXPECT_FALSE(edge.readBits(0, &v));
  EXPECT_FALSE(edge.readBits(33, &v));
  // This read also shows that the refusals above did not move the position: it still gets the
  // upper half of 0x34.
  EXPECT_TRUE(edge.readBits(4, &v));
  EXPECT_EQ(v, 0x3u);
}

TEST(BitReader, VariableWidthNumbers) {
  std::uint32_t v = 0;
  {
    BitWriter w;
    // The numbers follow each other without padding, so each read depends on the one before having
    // stopped at the right bit. The reader must use the writer's base and step; 0x3FF with prefix
    // 4 fills 2 + 4 x 2 = 10 bits.
    w.number(5, 3, 2, 0).number(0x3FF, 2, 2, 4).number(0xFFFFFFFFu, 12, 2, 20);
    BitReader r(reinterpret_cast<const std::uint8_t*>(w.bytes().data()), w.bytes().size(), 0);
    ASSERT_TRUE(readVariable(&r, 3, 2, &v));
    EXPECT_EQ(v, 5u);
    ASSERT_TRUE(readVariable(&r, 2, 2, &v));
    EXPECT_EQ(v, 0x3FFu);
    ASSERT_TRUE(readVariable(&r, 12, 2, &v));  // width capped at 32
    EXPECT_EQ(v, 0xFFFFFFFFu);
  }
  const std::uint8_t zeros[2] = {0, 0};
  BitReader r(zeros, 2, 0);
  EXPECT_FALSE(readVariable(&r, 65, 1, &v));
  // The zero bits hold a complete number for base 2, so here and on the next line it is the step
  // that is refused, not the data.
  EXPECT_FALSE(readVariable(&r, 2, 0, &v));
  EXPECT_FALSE(readVariable(&r, 2, 17, &v));
  r.position = 15;  // one bit left
  EXPECT_FALSE(readVariable(&r, 1, 1, &v));
  r.position = 14;  // zero prefix bit, then one value bit
  EXPECT_TRUE(readVariable(&r, 1, 1, &v));
  EXPECT_EQ(v, 0u);
  const std::uint8_t ones[1] = {0xFF};
  BitReader o(ones, 1, 0);  // the prefix runs into the end: no value bits
  EXPECT_FALSE(readVariable(&o, 1, 1, &v));
}

}  // namespace
