// The runtime's decoder against the plain bit-by-bit decoder of
// unpack_reference.h, natively and in the 32-bit build under Wine (whose
// decoder takes its fields from 32-bit words): on crafted, random and
// damaged blocks both must agree on success and, when they succeed, on
// every output byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/shared/unpack_test_blocks.h"

namespace {

using unpack_test::TokenBits;
using unpack_test::expectSameVerdict;
using unpack_test::expectSameVerdicts;
using unpack_test::header;

// Output that back-references in the crafted cases copy from.
const std::string kText = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct CraftedCase {
  const char* what;
  bool valid;  // decodes when the block is whole and its size exact
  std::function<void(TokenBits*)> tokens;
};

std::string bytesOfLength(std::size_t n, unsigned seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 131 + seed * 17 + (i >> 3)) & 0xFF));
  return s;
}

// Each case writes its tokens after the same opening literal of kText (62
// bytes) when `valid`; the invalid ones must be refused by both decoders.
std::vector<CraftedCase> craftedCases() {
  std::vector<CraftedCase> cases = {
      {"literal runs of 1 to 4 bytes", true,
       [](TokenBits* w) {
         for (std::size_t n = 1; n <= 4; ++n) w->literal(bytesOfLength(n, 1));
       }},
      {"literal runs across the count widths", true,
       [](TokenBits* w) {
         for (std::size_t n : {5, 20, 21, 84, 85, 340, 341, 1000, 5000}) w->literal(bytesOfLength(n, 2));
       }},
      {"literal counts with overlong prefixes", true,
       [](TokenBits* w) {
         for (int extra : {1, 5, 12, 14, 15, 16, 30, 40, 200}) w->literal(bytesOfLength(3, extra), extra);
       }},
      {"a literal count that wraps to 0 bytes", true,
       [](TokenBits* w) {
         w->bit(0);
         w->number(0xFFFFFFFFu, 2, 2, 15);
         w->literal("k");
       }},
      {"back-references of length 4 to 7 and their distances", true,
       [](TokenBits* w) {
         for (std::uint32_t length = 4; length <= 7; ++length)
           for (std::uint32_t distance : {length, 7u, 8u, 15u, 16u, 17u, 40u, 62u})
             if (distance >= length) w->reference(length, distance);
       }},
      {"back-references of lengths up to the distance", true,
       [](TokenBits* w) {
         for (std::uint32_t length : {8u, 11u, 12u, 16u, 17u, 35u, 62u}) w->reference(length, 62);
         w->literal(bytesOfLength(5000, 3));
         w->reference(300, 300);
         w->reference(600, 600);
         w->reference(1000, 1200);
         for (std::uint32_t length : {8u, 15u, 16u, 40u, 64u, 65u}) w->reference(length, length);
         w->reference(70, 4099);
         w->reference(9, 4100);
         w->reference(5, 6000);
       }},
      {"back-reference fields with overlong prefixes", true,
       [](TokenBits* w) {
         for (int extra : {1, 4, 9, 10, 29, 30, 31, 45}) w->reference(5, 20, extra, 0);
         for (int extra : {1, 4, 9, 10, 11, 30, 45}) w->reference(6, 30, 0, extra);
         w->reference(7, 50, 20, 20);
       }},
      {"back-reference lengths and distances that wrap below 4", true,
       [](TokenBits* w) {
         // V = 0xFFFFFFFC.. wraps length and distance to 0..3; a length up
         // to its distance is still a valid copy.
         for (std::uint32_t d = 0; d < 4; ++d)
           for (std::uint32_t l = 0; l <= d; ++l) {
             w->bit(1);
             w->bit(0);
             w->number(l - 4, 2, 1, 30);
             w->number(d - 4, 12, 2, 10);
             w->produced += l;
           }
       }},
      {"byte runs across the count widths", true,
       [](TokenBits* w) {
         for (std::uint32_t n : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 17u, 130u, 131u, 3000u, 70000u}) w->run('r', n);
       }},
      {"byte runs with overlong prefixes", true,
       [](TokenBits* w) {
         for (int extra : {1, 6, 7, 20, 30, 31, 32, 60}) w->run('p', 5, extra);
       }},
      {"byte run counts that wrap to 0, 1 and 2", true,
       [](TokenBits* w) {
         for (std::uint32_t n = 0; n < 3; ++n) {
           w->bit(1);
           w->bit(1);
           w->field('w', 8);
           w->number(n - 3, 1, 1, 31);
           w->produced += n;
         }
       }},
      {"every kind in turn", true,
       [](TokenBits* w) {
         for (int i = 0; i < 200; ++i) {
           w->literal(bytesOfLength(1 + i % 7, i));
           w->reference(4 + i % 13, 20 + i % 40);
           w->run(static_cast<char>(i), 3 + i % 9);
         }
       }},
      {"a back-reference one byte beyond the output", false,
       [](TokenBits* w) { w->reference(4, static_cast<std::uint32_t>(w->produced) + 1); }},
      {"a back-reference far beyond the output", false,
       [](TokenBits* w) { w->reference(4, 0xFFFFFFF0u); }},
      {"an overlapping back-reference", false,
       [](TokenBits* w) { w->reference(9, 8); }},
      {"a long overlapping back-reference", false,
       [](TokenBits* w) { w->reference(62, 61); }},
      {"a wrapped distance shorter than its length", false,
       [](TokenBits* w) {
         w->bit(1);
         w->bit(0);
         w->number(0, 2, 1, 0);
         w->number(0xFFFFFFFEu, 12, 2, 10);
         w->produced += 4;
       }},
      {"a huge byte run count", false,
       [](TokenBits* w) { w->run('x', 0x7FFFFFF0u); }},
      {"a huge literal count", false,
       [](TokenBits* w) {
         w->bit(0);
         w->number(0x7FFFFFFFu, 2, 2, 15);
         w->produced += 0x80000000u;
       }},
      {"a prefix of ones to the end", false,
       [](TokenBits* w) {
         w->bit(0);
         for (int i = 0; i < 300; ++i) w->bit(1);
         w->produced += 1;
       }},
  };
  return cases;
}

// The opening bits move everything after them to one of the 8 alignments:
// each one-byte literal with a one-bit-longer prefix is 15 bits.
TokenBits opening(int shift) {
  TokenBits w;
  for (int i = 0; i < shift; ++i) w.literal("s", 1);
  w.literal(kText);
  return w;
}

TEST(UnpackDifferential, CraftedBlocksAtEveryAlignmentAndCut) {
  for (const CraftedCase& c : craftedCases()) {
    for (int shift = 0; shift < 8; ++shift) {
      TokenBits w = opening(shift);
      c.tokens(&w);
      const std::string& tokens = w.bytes();
      // Sizes beyond a megabyte come from the huge counts; those fail on
      // the room left whatever the size.
      const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::uint64_t>(w.produced, 1u << 20));
      const std::string what = std::string(c.what) + ", shift " + std::to_string(shift);
      const std::string whole = header(size) + tokens;
      EXPECT_EQ(expectSameVerdict(whole, what), c.valid) << what;
      // Sizes around the exact one, trailing bytes, and cuts near the end
      // (every cut for short streams): fields that end exactly at the end
      // of the block, or one bit after it.
      for (std::uint32_t other : {size - 1, size + 1, size + 8})
        expectSameVerdict(header(other) + tokens, what + ", size " + std::to_string(other));
      for (std::size_t tail : {1, 9}) {
        expectSameVerdict(whole + std::string(tail, '\xFF'), what + ", trailing ones");
        expectSameVerdict(whole + std::string(tail, '\0'), what + ", trailing zeros");
      }
      const std::size_t firstCut = tokens.size() > 400 ? tokens.size() - 40 : 0;
      for (std::size_t cut = firstCut; cut < tokens.size(); ++cut)
        expectSameVerdict(header(size) + tokens.substr(0, cut), what + ", cut to " + std::to_string(cut));
    }
  }
}

// Token streams written field by field with random prefixes, including
// prefixes far longer than needed and values that wrap the 32-bit counts,
// so that every branch of the decoder sees unusual but legal encodings.
class TokenWriter {
 public:
  // `faultOdds`: one token in that many is a back-reference the decoder
  // must refuse (0: none).
  TokenWriter(std::mt19937* rng, std::uint32_t faultOdds) : rng_(rng), faultOdds_(faultOdds) {}

  void bit(int b) { bits_.bit(b); }
  void field(std::uint64_t v, int width) { bits_.field(v, width); }
  void number(std::uint32_t v, int base, int step) {
    int k = unpack_test::TokenBits::prefixFor(v, base, step);
    if ((*rng_)() % 8 == 0) k += static_cast<int>((*rng_)() % 24);  // a wider field than needed
    bits_.number(v, base, step, k);
  }
  // Appends one random token and mirrors its effect on `made`.
  void token(std::string* made) {
    const std::uint32_t pick = (*rng_)() % 16;
    if (pick < 6) {
      std::uint32_t count = 1 + (*rng_)() % (pick == 0 ? 300 : 6);
      if ((*rng_)() % 64 == 0) count = 0;  // written as 0xFFFFFFFF: wraps to empty
      bit(0);
      number(count - 1, 2, 2);
      for (std::uint32_t i = 0; i < count; ++i) {
        const char c = static_cast<char>((*rng_)() & 0xFF);
        field(static_cast<unsigned char>(c), 8);
        made->push_back(c);
      }
    } else if (pick < 12 && made->size() >= 4) {
      std::uint32_t distance = 4 + (*rng_)() % (made->size() - 3);
      std::uint32_t length = 4 + (*rng_)() % (distance - 3);
      if (length > 70) length = 4 + length % 67;
      if (faultOdds_ != 0 && (*rng_)() % faultOdds_ == 0) {
        if ((*rng_)() % 2 == 0)
          length = distance + 1;  // an overlapping copy
        else
          distance = static_cast<std::uint32_t>(made->size()) + 1 + (*rng_)() % 8;  // before the start
      }
      bit(1);
      bit(0);
      number(length - 4, 2, 1);
      number(distance - 4, 12, 2);
      if (distance <= made->size() && length <= distance)
        *made += made->substr(made->size() - distance, length);
      else
        refusedBytes += length;
    } else {
      const char c = static_cast<char>((*rng_)() & 0xFF);
      const std::uint32_t count = 3 + (*rng_)() % ((*rng_)() % 4 == 0 ? 2000 : 6);
      bit(1);
      bit(1);
      field(static_cast<unsigned char>(c), 8);
      number(count - 3, 1, 1);
      made->append(count, c);
    }
  }
  // The unused bits of the last byte, random instead of zero: a size word
  // beyond the tokens' output then makes the decoder start a token there.
  std::string bytesWithRandomPadding() const {
    std::string b = bits_.bytes();
    const std::int64_t used = bits_.bitCount() % 8;
    if (used != 0) b.back() = static_cast<char>(b.back() | ((*rng_)() & 0xFF) << used);
    return b;
  }
  const std::string& bytes() const { return bits_.bytes(); }

  // What the refused back-references would have added: a decoder that let
  // one through would reach a size word that includes them.
  std::uint32_t refusedBytes = 0;

 private:
  std::mt19937* rng_;
  std::uint32_t faultOdds_;
  unpack_test::TokenBits bits_;
};

TEST(UnpackDifferential, RandomTokenStreams) {
  std::mt19937 rng(77);
  std::vector<std::string> blocks;
  const std::uint32_t faultOdds[] = {0, 0, 0, 40};
  for (int i = 0; i < 1500; ++i) {
    TokenWriter w(&rng, faultOdds[i % 4]);
    std::string made;
    const int tokens = 1 + static_cast<int>(rng() % 200);
    for (int t = 0; t < tokens; ++t) w.token(&made);
    // Exact size, a size a little off either way, and trailing garbage.
    const std::uint32_t sizes[] = {static_cast<std::uint32_t>(made.size()),
                                   static_cast<std::uint32_t>(made.size() + rng() % 5),
                                   static_cast<std::uint32_t>(made.size() - std::min<std::size_t>(made.size(), rng() % 5))};
    for (std::uint32_t size : sizes) blocks.push_back(header(size) + w.bytesWithRandomPadding());
    if (w.refusedBytes != 0) blocks.push_back(header(static_cast<std::uint32_t>(made.size()) + w.refusedBytes) + w.bytes());
    blocks.push_back(header(static_cast<std::uint32_t>(made.size())) + w.bytes() + std::string(1 + rng() % 9, '\xFF'));
    blocks.push_back(unpack_test::mutate(blocks.back(), &rng, 1u << 18));
  }
  EXPECT_GT(expectSameVerdicts(blocks, "random tokens"), 1500);
}

TEST(UnpackDifferential, RandomBytes) {
  std::mt19937 rng(5);
  std::vector<std::string> blocks;
  for (int i = 0; i < 20000; ++i) {
    std::string b = header(rng() % (1u << (rng() % 14)));
    const std::size_t n = rng() % 64;
    for (std::size_t k = 0; k < n; ++k) b.push_back(static_cast<char>(rng() % 3 == 0 ? 0xFF : rng()));
    blocks.push_back(b);
  }
  expectSameVerdicts(blocks, "random bytes");
}

}  // namespace
