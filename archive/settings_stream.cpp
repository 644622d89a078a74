/*
 * Backs the settings block with a byte string and one position that reads and writes share. Bytes
 * are fetched through SettingsStream::read, which moves the position to the end when it comes up
 * short, so the text and counted-byte helpers only decide what a short read means for their own
 * result.
 */
#include "archive/settings_stream.h"

#include <cstring>

std::int64_t SettingsStream::remaining() const {
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  // A negative position counts as 0 and one past the end leaves 0, so the result is never
  // negative.
  return position >= size ? 0 : size - (position < 0 ? 0 : position);
}

bool SettingsStream::read(void* destination, std::int32_t count) {
  if (count < 1) return count == 0;
  if (destination == nullptr) return false;
  const std::int64_t size = static_cast<std::int64_t>(data.size());
  const std::int64_t start = position < 0 ? 0 : position;
  // The sum is taken in 64 bits, so a position near the 32-bit limit cannot overflow the
  // comparison.
  if (start + count <= size) {
    std::memcpy(destination, data.data() + start, static_cast<std::size_t>(count));
    position = static_cast<std::int32_t>(start + count);
    return true;
  }
  const std::int64_t available = start < size ? size - start : 0;
  if (available > 0) std::memcpy(destination, data.data() + start, static_cast<std::size_t>(available));
  // With 2 bytes left, a 4-byte read copies two and zeroes two, leaving no stale bytes behind.
  std::memset(static_cast<char*>(destination) + available, 0, static_cast<std::size_t>(count - available));
  position = static_cast<std::int32_t>(size);
  return false;
}

void SettingsStream::write(const void* source, std::int32_t count) {
  if (count < 1 || source == nullptr) return;
  const std::size_t start = position < 0 ? 0 : static_cast<std::size_t>(position);
  const std::size_t end = start + static_cast<std::size_t>(count);
  // A position past the end leaves a gap, which resize fills with zero bytes.
  if (end > data.size()) data.resize(end);
  std::memmove(&data[start], source, static_cast<std::size_t>(count));
  position = static_cast<std::int32_t>(end);
}

bool readText(SettingsStream* stream, std::string* out) {
  out->clear();
  char c = 0;
  if (!stream->read(&c, 1)) return false;
  while (c != 0) {
    out->push_back(c);
    if (!stream->read(&c, 1)) break;
  }
  return true;
}

bool readCountedBytes(SettingsStream* stream, std::string* out) {
  std::int32_t length = 0;
  readNumber(stream, &length);
  if (length == 0) {
    out->clear();
    return true;
  }
  if (length < 0) return false;
  if (length > stream->remaining()) {
    // A damaged length must not size a buffer of up to 2 GiB: the outcome of
    // the short read that would follow is produced directly.
    stream->position = static_cast<std::int32_t>(stream->data.size());
    out->clear();
    return false;
  }
  out->resize(static_cast<std::size_t>(length));
  if (!stream->read(&(*out)[0], length)) {
    out->clear();
    return false;
  }
  return true;
}

bool readRaw(SettingsStream* stream, void* destination, std::int32_t count) {
  return stream->read(destination, count);
}
