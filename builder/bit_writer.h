// Bit writer for the packed-block token stream.
//
// The decoder reads bit i of the block as bit (i mod 8) of byte (i div 8),
// counting from the least significant bit, and assembles a w-bit field least
// significant bit first. Writing a field is therefore "append its bits from
// bit 0 upwards", which a 64-bit accumulator does a word at a time.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  ~BitWriter() { flush(); }

  // Appends the low `width` bits of `value` (width 0..32), bit 0 first.
  void put(std::uint32_t value, int width) {
    if (width <= 0) return;
    if (width < 32) value &= (1u << width) - 1u;
    acc_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += width;
    while (count_ >= 8) {
      out_.push_back(static_cast<char>(acc_ & 0xFF));
      acc_ >>= 8;
      count_ -= 8;
    }
  }

  // Appends `k` one bits (k may exceed 32).
  void putOnes(int k) {
    while (k > 0) {
      const int w = k < 32 ? k : 32;
      put(0xFFFFFFFFu, w);
      k -= w;
    }
  }

  // Bits written so far, the partial byte included.
  std::uint64_t bitCount() const { return static_cast<std::uint64_t>(out_.size()) * 8 + static_cast<unsigned>(count_); }

  // Appends the first `bits` bits of another stream (`bytes` as written by
  // a BitWriter, bit 0 of byte 0 first).
  void append(const std::string& bytes, std::uint64_t bits) {
    std::size_t i = 0;
    for (; bits >= 32; bits -= 32, i += 4)
      put(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
              static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16 |
              static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24,
          32);
    for (; bits >= 8; bits -= 8, ++i) put(static_cast<unsigned char>(bytes[i]), 8);
    if (bits > 0) put(static_cast<unsigned char>(bytes[i]), static_cast<int>(bits));
  }

  // Writes the last partial byte, zero-padded; the decoder ignores the
  // padding because it stops as soon as the output has its full length.
  void flush() {
    if (count_ > 0) {
      out_.push_back(static_cast<char>(acc_ & 0xFF));
      acc_ = 0;
      count_ = 0;
    }
  }

 private:
  std::string& out_;
  std::uint64_t acc_ = 0;
  int count_ = 0;
};

}  // namespace builder
