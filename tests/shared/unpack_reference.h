// The packed-block decoder in its plainest form: one bit at a time through
// BitReader, exactly as the format describes it. The runtime's decoder is
// tuned for speed; tests and the fuzz target compare the two on the same
// blocks, so any difference in result or output is a bug of the fast one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "archive/bit_reader.h"
#include "archive/unpack.h"

namespace reference {

inline bool decodeTokens(BitReader* bits, std::uint32_t size, std::string* out) {
  while (out->size() < size) {
    const std::uint32_t room = size - static_cast<std::uint32_t>(out->size());
    std::uint32_t value = 0;
    if (bits->readBit() == 0) {
      if (!readVariable(bits, 2, 2, &value)) return false;
      const std::uint32_t count = value + 1;
      if (count > room) return false;
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t byte = 0;
        if (!bits->readBits(8, &byte)) return false;
        out->push_back(static_cast<char>(byte));
      }
    } else if (bits->readBit() == 0) {
      if (!readVariable(bits, 2, 1, &value)) return false;
      const std::uint32_t length = value + 4;
      if (!readVariable(bits, 12, 2, &value)) return false;
      const std::uint32_t distance = value + 4;
      const std::int64_t outLength = static_cast<std::int64_t>(out->size());
      const std::int64_t source = outLength - distance;
      if (source < 0 || source + length > outLength) return false;
      if (length > room) return false;
      for (std::uint32_t i = 0; i < length; ++i) out->push_back((*out)[static_cast<std::size_t>(source) + i]);
    } else {
      std::uint32_t byte = 0;
      if (!bits->readBits(8, &byte)) return false;
      if (!readVariable(bits, 1, 1, &value)) return false;
      const std::uint32_t count = value + 3;
      if (count > room) return false;
      out->append(count, static_cast<char>(byte));
    }
  }
  return out->size() == size;
}

inline bool unpackBlock(const std::uint8_t* data, std::size_t length, std::string* out) {
  if (data == nullptr || out == nullptr || length < 8) return false;
  const std::uint32_t magic = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  if (magic != kPackedBlockMagic) return false;
  const std::int32_t size = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(data[4]) | static_cast<std::uint32_t>(data[5]) << 8 |
      static_cast<std::uint32_t>(data[6]) << 16 | static_cast<std::uint32_t>(data[7]) << 24);
  if (size < 0) return false;
  std::string output;
  BitReader bits(data, length, 64);
  if (!decodeTokens(&bits, static_cast<std::uint32_t>(size), &output)) return false;
  out->swap(output);
  return true;
}

}  // namespace reference
