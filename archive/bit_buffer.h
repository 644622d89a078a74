// The packed-block decoder's fast cursor: a 64-bit buffer of upcoming bits,
// refilled from whole bytes, least significant bit first.
//
// Bits are consumed from the bottom of `bits`; `count` of them are known to
// be valid. A refill loads eight bytes at once while eight remain in the
// block and byte by byte near its end, so nothing outside the block is ever
// read. Every read that runs past the end fails; the token format makes that
// equivalent to the "a read past the end yields 0" rule of single bits,
// because each token ends in a field of at least one bit that could then
// never be complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct BitBuffer {
  const std::uint8_t* bytes;
  std::size_t length;
  std::size_t next = 0;    // next byte to load into `bits`
  std::uint64_t bits = 0;  // bit 0 is the next bit of the stream
  unsigned count = 0;      // valid bits in `bits` (at most 63)

  BitBuffer(const std::uint8_t* data, std::size_t size, std::size_t startByte)
      : bytes(data), length(size), next(startByte) {}

  // Tops the buffer up to at least 56 valid bits, fewer only at the end.
  void refill() {
    if (length - next >= 8) {
      // Bits above `count` already hold the stream's next bits (or zeros),
      // so OR-ing in the same bytes again is harmless.
      std::uint64_t word;
      std::memcpy(&word, bytes + next, 8);
      bits |= littleEndian(word) << count;
      next += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 55 && next < length) {
        bits |= static_cast<std::uint64_t>(bytes[next++]) << count;
        count += 8;
      }
    }
  }

  void consume(unsigned n) {  // n <= count
    bits >>= n;
    count -= n;
  }

  // Bits left in the block, from the current position to its end.
  std::uint64_t remaining() const { return count + static_cast<std::uint64_t>(length - next) * 8; }
  // Byte offset and bit shift of the current position.
  std::size_t bytePosition() const { return next - (count + 7) / 8; }
  unsigned bitShift() const { return (8 - count % 8) % 8; }

  // Moves the position `n` bits further (n <= remaining()), emptying the
  // buffer; the next refill starts at the new position.
  void skip(std::uint64_t n) {
    const std::uint64_t position = static_cast<std::uint64_t>(next) * 8 - count + n;
    next = static_cast<std::size_t>(position / 8);
    bits = 0;
    count = 0;
    const unsigned shift = static_cast<unsigned>(position % 8);
    if (shift != 0) {
      refill();
      consume(shift);
    }
  }

  // A field of 1..32 bits; false at the end of the block.
  bool read(unsigned width, std::uint32_t* out) {
    if (count < width) {
      refill();
      if (count < width) return false;
    }
    *out = static_cast<std::uint32_t>(bits & ((std::uint64_t{1} << width) - 1));
    consume(width);
    return true;
  }

  // The variable-width number V(base, step): k one-bits ended by a zero bit,
  // then min(base + k x step, 32) value bits.
  bool readVariable(unsigned base, unsigned step, std::uint32_t* out) {
    unsigned width = base;
    for (;;) {
      if (count == 0) {
        refill();
        if (count == 0) return false;  // the prefix ran into the end
      }
      const std::uint64_t zeros = ~bits;
      const unsigned ones = zeros == 0 ? 64 : trailingZeros(zeros);
      if (ones < count) {
        // A damaged block may carry a long prefix: the width stops at 32.
        const std::uint32_t wide = width + ones * step;
        width = wide < 32 ? wide : 32;
        consume(ones + 1);
        return read(width, out);
      }
      width = width + count * step < 32 ? width + count * step : 32;
      consume(count);
    }
  }

 private:
  // On 32-bit targets the 64-bit builtin is a library call; two 32-bit
  // counts are single instructions. v != 0.
  static unsigned trailingZeros(std::uint64_t v) {
    if (sizeof(void*) >= 8) return static_cast<unsigned>(__builtin_ctzll(v));
    const std::uint32_t low = static_cast<std::uint32_t>(v);
    return low != 0 ? static_cast<unsigned>(__builtin_ctz(low))
                    : 32u + static_cast<unsigned>(__builtin_ctz(static_cast<std::uint32_t>(v >> 32)));
  }
  static std::uint64_t littleEndian(std::uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap64(v);
#else
    return v;
#endif
  }
};
