// Little-endian 32-bit words: the byte order of every number in the setup
// file, in PE images and bitmaps, and of REG_DWORD registry data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sg_core/checked_index.h"

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The word at `at` of a byte block held in a string. The caller checks that
// four bytes are there; a word running past the end is an internal fault
// (the index report), never a read beyond the block.
inline std::uint32_t LoadLittleEndian32(const std::string& bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4)
    raiseIndexFault(elementSignature<char>(), static_cast<std::int64_t>(at) + 3, bytes.size());
  return LoadLittleEndian32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}

inline void StoreLittleEndian32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The four bytes of a word, e.g. as REG_DWORD data.
inline std::string LittleEndian32Bytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  StoreLittleEndian32(reinterpret_cast<std::uint8_t*>(&bytes[0]), value);
  return bytes;
}
