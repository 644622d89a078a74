// The packed-block decoder's fast cursor: a byte pointer and the number of
// bits of that byte already read, least significant bit first.
//
// Fields are taken from a machine word loaded at the cursor (`peek`): on the
// 32-bit installer that is one load and one 32-bit shift, where a 64-bit
// buffer of upcoming bits costs several instructions for every shift and
// two registers of the few the decoder has. A word holds at least 25 bits
// of the stream (57 on 64-bit machines), enough for the fields of the
// common token shapes. The careful reads below take the others, and every
// field near the end of the block, a byte at a time. Nothing outside the block is ever read:
// a word is loaded only where a whole one is left, and every careful read
// that runs past the end fails. The token format makes that failure
// equivalent to the "a read past the end yields 0" rule of single bits,
// because each token ends in a field of at least one bit that could then
// never be complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Words are loaded and stored as they lie in memory: the installer and the
// builder run on x86, where the first byte is the low one.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed-block decoder assumes a little-endian machine");

// The widest integer the machine shifts in one instruction. The sanitizer
// builds also compile the decoder with the 32-bit installer's word, so that
// its paths are checked on this machine too.
#ifdef VORLUNE_DECODER_WORD32
using BitWord = std::uint32_t;
#else
using BitWord = std::uintptr_t;
#endif
constexpr unsigned kBitWordBits = sizeof(BitWord) * 8;

struct BitBuffer {
  const std::uint8_t* at;   // the byte that holds the next bit
  const std::uint8_t* end;  // one past the block's last byte
  unsigned shift = 0;       // bits of *at already read (0..7; 0 when at == end)

  BitBuffer(const std::uint8_t* data, std::size_t size, std::size_t startByte)
      : at(data + startByte), end(data + size) {}

  // Bits left in the block, from the current position to its end.
  std::uint64_t remaining() const { return static_cast<std::uint64_t>(end - at) * 8 - shift; }

  // A whole word can be loaded at the cursor.
  bool canPeek() const { return end - at >= static_cast<std::ptrdiff_t>(sizeof(BitWord)); }
  // The upcoming bits, the next one in bit 0; the top `shift` bits are 0
  // and not the stream's. Only when canPeek().
  BitWord peek() const { return load(at) >> shift; }
  // Valid bits of peek(): at least kBitWordBits - 7.
  unsigned peekBits() const { return kBitWordBits - shift; }

  void consume(std::uint32_t n) {  // n <= remaining()
    const std::size_t bits = shift + static_cast<std::size_t>(n);
    at += bits >> 3;
    shift = static_cast<unsigned>(bits & 7);
  }

  // A field of 1..32 bits; false when fewer bits remain.
  bool read(unsigned width, std::uint32_t* out) {
    if (remaining() < width) return false;
    // shift + width <= 39 bits: five bytes at most, all inside the block.
    std::uint64_t window = 0;
    for (unsigned i = 0; i * 8 < shift + width; ++i) window |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    window >>= shift;
    *out = static_cast<std::uint32_t>(width == 32 ? window : window & ((std::uint64_t{1} << width) - 1));
    consume(width);
    return true;
  }

  // The variable-width number V(base, step): k one-bits ended by a zero bit,
  // then min(base + k x step, 32) value bits. A prefix that runs into the
  // end fails: its value bits could never follow.
  bool readVariable(unsigned base, unsigned step, std::uint32_t* out) {
    unsigned width = base;
    for (;;) {
      if (at == end) return false;
      const unsigned available = 8 - shift;
      // The bits above `available` are 0, so the inverted byte always has a
      // set bit at or below `available`: ones <= available.
      const unsigned ones = static_cast<unsigned>(__builtin_ctz(~(static_cast<unsigned>(*at) >> shift)));
      // A damaged block may carry a long prefix: the width stops at 32.
      width = width + ones * step < 32 ? width + ones * step : 32;
      if (ones < available) {
        consume(ones + 1);
        return read(width, out);
      }
      consume(available);
    }
  }

  // A word of the stream's bytes: the first byte in the low bits.
  static BitWord load(const std::uint8_t* p) {
    BitWord word;
    std::memcpy(&word, p, sizeof word);
    return word;
  }
  static unsigned trailingZeros(BitWord v) {  // v != 0
    return static_cast<unsigned>(sizeof(BitWord) > 4 ? __builtin_ctzll(v) : __builtin_ctz(static_cast<unsigned>(v)));
  }
};
