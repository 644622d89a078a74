// Packed blocks written token by token for the decoder's tests, and the
// comparison of the runtime's decoder with the plain reference decoder of
// unpack_reference.h. Shared by the native tests and the Windows-side tests,
// so that the 32-bit decoder is checked on the same blocks as the 64-bit one.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "tests/shared/unpack_reference.h"

namespace unpack_test {

// Writes fields least significant bit first, bit i of the stream going to
// bit (i mod 8) of byte (i div 8).
class TokenBits {
 public:
  void bit(int b) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() = static_cast<char>(bytes_.back() | 1 << (bits_ % 8));
    ++bits_;
  }
  void field(std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bit(static_cast<int>(v >> i & 1));
  }
  // V(base, step) with `prefix` one-bits; the value keeps the low bits of `v`
  // that the width holds.
  void number(std::uint32_t v, int base, int step, int prefix) {
    for (int i = 0; i < prefix; ++i) bit(1);
    bit(0);
    const long width = std::min<long>(32, base + static_cast<long>(prefix) * step);
    field(v, static_cast<int>(width));
  }
  // The smallest prefix whose width holds `v`.
  static int prefixFor(std::uint32_t v, int base, int step) {
    int k = 0;
    while (base + k * step < 32 && (v >> (base + k * step)) != 0) ++k;
    return k;
  }
  void literal(const std::string& bytes, int extraPrefix = 0) {
    const std::uint32_t v = static_cast<std::uint32_t>(bytes.size() - 1);
    bit(0);
    number(v, 2, 2, prefixFor(v, 2, 2) + extraPrefix);
    for (unsigned char c : bytes) field(c, 8);
    produced += bytes.size();
  }
  void reference(std::uint32_t length, std::uint32_t distance, int lengthExtra = 0, int distanceExtra = 0) {
    bit(1);
    bit(0);
    number(length - 4, 2, 1, prefixFor(length - 4, 2, 1) + lengthExtra);
    number(distance - 4, 12, 2, prefixFor(distance - 4, 12, 2) + distanceExtra);
    produced += length;
  }
  void run(char byte, std::uint32_t count, int extraPrefix = 0) {
    bit(1);
    bit(1);
    field(static_cast<unsigned char>(byte), 8);
    number(count - 3, 1, 1, prefixFor(count - 3, 1, 1) + extraPrefix);
    produced += count;
  }
  const std::string& bytes() const { return bytes_; }
  std::int64_t bitCount() const { return bits_; }

  // The output the tokens ask for; fields written one by one add theirs.
  std::uint64_t produced = 0;

 private:
  std::string bytes_;
  std::int64_t bits_ = 0;
};

inline void putSize(std::string* block, std::uint32_t size) {
  for (int i = 0; i < 4; ++i) (*block)[4 + i] = static_cast<char>(size >> (8 * i));
}

inline std::string header(std::uint32_t size) {
  std::string b(8, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>(kPackedBlockMagic >> (8 * i));
  putSize(&b, size);
  return b;
}

struct Verdict {
  bool ok;
  std::string out;
};

inline const std::uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

inline Verdict plain(const std::string& block) {
  Verdict v{false, "untouched"};
  v.ok = reference::unpackBlock(bytesOf(block), block.size(), &v.out);
  return v;
}

// Checks both entry points of the runtime's decoder against the reference:
// unpackBlock (output sized to N) and unpackBlockInto with a buffer longer
// than N, whose bytes beyond N the decoder may use as scratch. Returns
// whether the block decodes.
inline bool expectSameVerdict(const std::string& block, const std::string& what) {
  const Verdict expected = plain(block);
  Verdict fast{false, "untouched"};
  fast.ok = unpackBlock(bytesOf(block), block.size(), &fast.out);
  EXPECT_EQ(fast.ok, expected.ok) << what << " (" << block.size() << " bytes)";
  EXPECT_TRUE(fast.out == expected.out) << what << ": outputs differ";
  std::int32_t size = 0;
  if (PackedBlockSize(bytesOf(block), block.size(), &size) && size <= (1 << 20)) {
    std::string buffer(static_cast<std::size_t>(size) + 40, '\x5A');
    const bool ok = unpackBlockInto(bytesOf(block), block.size(), &buffer);
    EXPECT_EQ(ok, expected.ok) << what << ", into a longer buffer";
    if (ok && expected.ok) EXPECT_TRUE(buffer == expected.out) << what << ", into a longer buffer: outputs differ";
  }
  return expected.ok && fast.ok;
}

// Returns the number of blocks the decoders accepted, so callers can check
// that a family of inputs exercises the success path too.
inline int expectSameVerdicts(const std::vector<std::string>& blocks, const char* family) {
  int accepted = 0;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    accepted += expectSameVerdict(blocks[i], std::string(family) + " block " + std::to_string(i));
  return accepted;
}

// Small random damage to a block: flipped bits, cuts, inserted bytes, a
// nearby size word, overwritten bytes.
inline std::string mutate(std::string block, std::mt19937* rng, std::uint32_t maxSize) {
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
          putSize(&block, std::min<std::uint32_t>(maxSize, size + static_cast<std::uint32_t>((*rng)() % 9) - 4));
        }
        break;
      default:  // a byte overwritten
        if (at < block.size()) block[at] = static_cast<char>((*rng)());
        break;
    }
  }
  return block;
}

}  // namespace unpack_test
