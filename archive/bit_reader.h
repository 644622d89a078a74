// The packed-block decoder's cursor: bits of a byte buffer, least
// significant bit of each byte first.
//
// Bit i of the buffer is bit (i mod 8) of byte (i div 8). A field of w bits
// is assembled least significant bit first. Nothing is ever read outside the
// buffer: a read past the end yields 0 (single bits) or fails (fields).
//
// The decoder spends its time here, so the reads are inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct BitReader {
  const std::uint8_t* bytes = nullptr;
  std::int64_t totalBits = 0;  // 8 x the buffer's length
  std::int64_t position = 0;   // next bit to read

  BitReader(const std::uint8_t* data, std::size_t length, std::int64_t startBit)
      : bytes(data), totalBits(static_cast<std::int64_t>(length) * 8), position(startBit) {}

  std::int64_t remaining() const { return position < 0 || position > totalBits ? 0 : totalBits - position; }

  // The next bit; 0 without moving when no bit remains.
  std::uint32_t readBit() {
    if (position < 0 || position > totalBits - 1) return 0;
    const std::uint32_t bit = (bytes[position >> 3] >> (position & 7)) & 1u;
    ++position;
    return bit;
  }

  // The next `width` bits (1..32) into *out, least significant first. Fails,
  // reading nothing, when width is out of range or fewer bits remain.
  bool readBits(int width, std::uint32_t* out) {
    if (width < 1 || width > 32 || remaining() < width) return false;
    const std::int64_t firstByte = position >> 3;
    const int shift = static_cast<int>(position & 7);
    std::uint64_t window = 0;
    if (firstByte + 8 <= totalBits / 8) {
      // Eight whole bytes are there: one load (32 bits at a shift of up to 7
      // need at most five of them).
      std::uint8_t b[8];
      std::memcpy(b, bytes + firstByte, 8);
      for (int i = 7; i >= 0; --i) window = window << 8 | b[i];
    } else {
      const std::int64_t lastByte = (position + width - 1) >> 3;
      for (std::int64_t i = lastByte; i >= firstByte; --i) window = window << 8 | bytes[i];
    }
    window >>= shift;
    *out = static_cast<std::uint32_t>(width == 32 ? window : window & ((std::uint64_t{1} << width) - 1));
    position += width;
    return true;
  }
};

// The variable-width number V(base, step): k one-bits ended by a zero bit
// (a read past the end also ends it), then min(base + k x step, 32) bits.
// Fails with fewer than 2 bits left, when the value bits are not all there,
// or for a base above 64 or a step outside 1..16.
inline bool readVariable(BitReader* reader, int base, int step, std::uint32_t* out) {
  if (base > 64 || step < 1 || step > 16) return false;
  if (reader->remaining() < 2) return false;
  // The prefix may be long in a damaged block; the width stops growing at 32,
  // so counting further only consumes bits.
  int width = base;
  while (reader->readBit() == 1) {
    if (width < 32) width += step;
  }
  if (width > 32) width = 32;
  return reader->readBits(width, out);
}
