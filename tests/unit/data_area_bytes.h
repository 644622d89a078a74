// The data area's byte layout written out by hand, for tests that build
// areas (or damage them) record by record and chunk by chunk.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "archive/checksum.h"
#include "builder/encoder.h"

namespace data_area_bytes {

// A 32-bit little-endian number, as every length and checksum is stored.
inline std::string word(std::uint32_t value) {
  std::string out(4, '\0');
  std::memcpy(&out[0], &value, 4);
  return out;
}

// A record as the assembler takes it: its length, then its bytes.
inline std::string lengthPrefixed(const std::string& record) {
  return word(static_cast<std::uint32_t>(record.size())) + record;
}

// A chunk: its stored length and checksum, then what is stored.
inline std::string chunk(const std::string& stored, std::uint32_t check) {
  return word(static_cast<std::uint32_t>(stored.size())) + word(check) + stored;
}
inline std::string chunk(const std::string& stored) { return chunk(stored, ArchiveChecksum(stored)); }

// A chunk's content packed as a block at the fast level.
inline std::string packed(const std::string& content) {
  std::string block;
  EXPECT_TRUE(builder::packBlock(content, builder::PackLevel::Fast, block));
  return block;
}

}  // namespace data_area_bytes
