/*
 * Reads words, texts and byte runs from a bounded range, checking what remains before touching it,
 * so a failed call leaves both the position and the caller's output unchanged.
 */
#include "archive/archive_cursor.h"

#include <cstring>

#include "sg_core/little_endian.h"
bool ArchiveCursor::seek(std::int64_t to) {
  // The end itself is a valid position; nothing remains there, so a word or text read fails.
  if (to < 0 || to > end - begin) return false;
  position = begin + to;
  return true;
}

bool ArchiveCursor::readWord(std::uint32_t* out) {
  if (remaining() < 4) return false;
  *out = LoadLittleEndian32(position);
  position += 4;
  return true;
}

bool ArchiveCursor::readWord(std::int32_t* out) {
  std::uint32_t word = 0;
  if (!readWord(&word)) return false;
  *out = static_cast<std::int32_t>(word);
  return true;
}

bool ArchiveCursor::readText(std::string* out) {
  if (remaining() <= 0) return false;
  // The search stops at the range's end, so an unterminated text fails.
  const void* zero = std::memchr(position, 0, static_cast<std::size_t>(remaining()));
  if (zero == nullptr) return false;
  const auto* stop = static_cast<const std::uint8_t*>(zero);
  out->assign(reinterpret_cast<const char*>(position), static_cast<std::size_t>(stop - position));
  position = stop + 1;
  return true;
}

bool ArchiveCursor::readBytes(std::int64_t count, std::string* out) {
  if (count < 0 || count > remaining()) return false;
  out->assign(reinterpret_cast<const char*>(position), static_cast<std::size_t>(count));
  position += count;
  return true;
}
