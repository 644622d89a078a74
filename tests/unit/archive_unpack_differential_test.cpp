// The runtime's decoder against the plain bit-by-bit decoder of
// unpack_reference.h: on valid, damaged and made-up blocks both must agree on
// success and, when they succeed, on every output byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "builder/encoder.h"
#include "tests/unit/unpack_reference.h"

namespace {

// Outputs are kept small so that a mutated size word stays cheap to decode.
constexpr std::uint32_t kMaxOutput = 1u << 18;

struct Verdict {
  bool ok;
  std::string out;
};

Verdict fast(const std::string& block) {
  Verdict v{false, "untouched"};
  v.ok = unpackBlock(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), &v.out);
  return v;
}

Verdict plain(const std::string& block) {
  Verdict v{false, "untouched"};
  v.ok = reference::unpackBlock(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), &v.out);
  return v;
}

// Returns the number of blocks the two decoders accepted, so callers can
// check that a family of inputs exercises the success path too.
int expectSameVerdicts(const std::vector<std::string>& blocks, const char* family) {
  int accepted = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Verdict a = fast(blocks[i]);
    const Verdict b = plain(blocks[i]);
    EXPECT_EQ(a.ok, b.ok) << family << " block " << i << " (" << blocks[i].size() << " bytes)";
    EXPECT_TRUE(a.out == b.out) << family << " block " << i << ": outputs differ";
    accepted += a.ok && b.ok;
  }
  return accepted;
}

void putSize(std::string* block, std::uint32_t size) {
  for (int i = 0; i < 4; ++i) (*block)[4 + i] = static_cast<char>(size >> (8 * i));
}

std::string header(std::uint32_t size) {
  std::string b(8, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(kPackedBlockMagic >> (8 * i));
  putSize(&b, size);
  return b;
}

// Token streams written field by field with random prefixes, including
// prefixes far longer than needed and values that wrap the 32-bit counts,
// so that every branch of the decoder sees unusual but legal encodings.
class TokenWriter {
 public:
  // `faultOdds`: one token in that many is a back-reference the decoder
  // must refuse (0: none).
  TokenWriter(std::mt19937* rng, std::uint32_t faultOdds) : rng_(rng), faultOdds_(faultOdds) {}

  void bit(int b) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (bits_ % 8));
    ++bits_;
  }
  void field(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bit(static_cast<int>(v >> i & 1));
  }
  void number(std::uint32_t v, int base, int step) {
    int k = 0;
    while (base + k * step < 32 && (v >> (base + k * step)) != 0) ++k;
    if ((*rng_)() % 8 == 0) k += static_cast<int>((*rng_)() % 24);  // a wider field than needed
    for (int i = 0; i < k; ++i) bit(1);
    bit(0);
    field(v, base + k * step < 32 ? base + k * step : 32);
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
    std::string b = bytes_;
    if (bits_ % 8 != 0) b.back() = static_cast<char>(b.back() | ((*rng_)() & 0xFF) << (bits_ % 8));
    return b;
  }
  const std::string& bytes() const { return bytes_; }

  // What the refused back-references would have added: a decoder that let
  // one through would reach a size word that includes them.
  std::uint32_t refusedBytes = 0;

 private:
  std::mt19937* rng_;
  std::uint32_t faultOdds_;
  std::string bytes_;
  std::int64_t bits_ = 0;
};

std::string mutate(std::string block, std::mt19937* rng) {
  const int edits = 1 + static_cast<int>((*rng)() % 4);
  for (int e = 0; e < edits && !block.empty(); ++e) {
    const std::size_t at = 8 + (*rng)() % (block.size() > 8 ? block.size() - 8 : 1);
    switch ((*rng)() % 5) {
      case 0:  // one bit of the token stream
        if (at < block.size()) block[at] = static_cast<char>(block[at] ^ (1 << ((*rng)() % 8)));
        break;
      case 1:  // cut off
        block.resize(std::min(block.size(), at));
        break;
      case 2:  // a few random bytes in between
        block.insert(std::min(block.size(), at), std::string(1 + (*rng)() % 3, static_cast<char>((*rng)())));
        break;
      case 3:  // a nearby size word
        if (block.size() >= 8) {
          std::uint32_t size = static_cast<std::uint8_t>(block[4]) | static_cast<std::uint8_t>(block[5]) << 8 |
                               static_cast<std::uint8_t>(block[6]) << 16;
          putSize(&block, std::min<std::uint32_t>(kMaxOutput, size + static_cast<std::uint32_t>((*rng)() % 9) - 4));
        }
        break;
      default:  // a byte overwritten
        if (at < block.size()) block[at] = static_cast<char>((*rng)());
        break;
    }
  }
  return block;
}

std::string sampleInput(std::mt19937* rng) {
  std::string s;
  const std::size_t n = (*rng)() % 6000;
  while (s.size() < n) {
    switch ((*rng)() % 4) {
      case 0:
        s.append(1 + (*rng)() % 40, static_cast<char>((*rng)()));
        break;
      case 1:
        if (!s.empty()) s += s.substr((*rng)() % s.size(), 1 + (*rng)() % 60);
        break;
      case 2:
        s += "installer archive setup folder ";
        break;
      default:
        for (int i = 0; i < 10; ++i) s.push_back(static_cast<char>((*rng)()));
    }
  }
  return s;
}

TEST(UnpackDifferential, EncoderOutputAndItsMutations) {
  std::mt19937 rng(20240611);
  std::vector<std::string> valid, damaged;
  const builder::PackLevel levels[] = {builder::PackLevel::Fast, builder::PackLevel::Default};
  for (int i = 0; i < 120; ++i) {
    std::string packed;
    ASSERT_TRUE(builder::packBlock(sampleInput(&rng), levels[i % 2], packed));
    valid.push_back(packed);
    for (int m = 0; m < 12; ++m) damaged.push_back(mutate(packed, &rng));
  }
  EXPECT_EQ(expectSameVerdicts(valid, "encoder output"), static_cast<int>(valid.size()));
  const int accepted = expectSameVerdicts(damaged, "mutated encoder output");
  EXPECT_GT(accepted, 0) << "no mutation kept the block valid: the success path went untested";
  EXPECT_LT(accepted, static_cast<int>(damaged.size()));
}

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
    blocks.push_back(mutate(blocks.back(), &rng));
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
