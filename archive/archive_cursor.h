// A read position inside the archive's bytes.
//
// The header and the data area's file records are read through this cursor.
// It knows the range it may read (the section's bytes), so a damaged count
// or length can never make it read outside; every primitive fails instead,
// leaving the position where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ArchiveCursor {
  const std::uint8_t* begin = nullptr;     // first byte of the range (sectionBase)
  const std::uint8_t* end = nullptr;       // one past its last byte
  const std::uint8_t* position = nullptr;  // next byte to read

  ArchiveCursor() = default;
  ArchiveCursor(const std::uint8_t* data, std::size_t length) : begin(data), end(data + length), position(data) {}

  std::int64_t offset() const { return position - begin; }
  std::int64_t remaining() const { return end - position; }
  // Moves to `offset` bytes from the start of the range; false outside it.
  bool seek(std::int64_t offset);

  // 4 bytes, little-endian.
  bool readWord(std::uint32_t* out);
  bool readWord(std::int32_t* out);
  // The zero-terminated text at the position; moves past its zero byte.
  // False when no zero byte is left in the range.
  bool readText(std::string* out);
  // `count` bytes; false when count is negative or beyond the range.
  bool readBytes(std::int64_t count, std::string* out);
};
