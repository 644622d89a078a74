/*
 * Copies byte ranges from memory, all or nothing.
 */
#include "archive/image_reader.h"

#include <cstring>

bool MemoryImageReader::readAt(std::int64_t offset, void* buffer, std::int32_t count) {
  if (offset < 0 || count < 0 || buffer == nullptr) return false;
  // Both operands are nonnegative here, so the unsigned sum cannot wrap.
  if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count) > length_) return false;
  if (count > 0) std::memcpy(buffer, data_ + offset, static_cast<std::size_t>(count));
  return true;
}
