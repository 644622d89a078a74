// In-memory byte streams.
//
// The settings block is read field by field through a stream whose short
// reads never fail loudly: the missing bytes read as zero and the read
// reports false, so a truncated block shows up as zero counts and empty
// texts that the settings reader's limits and end marker then catch.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <type_traits>

// Something bytes can be read from.
class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Copies `count` bytes into `destination`; see SettingsStream::read.
  virtual bool read(void* destination, std::int32_t count) = 0;
};

// Something bytes can be written to.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual void write(const void* source, std::int32_t count) = 0;
};

// A read/write stream over a byte String.
class SettingsStream final : public ByteInput, public ByteOutput {
 public:
  SettingsStream() = default;
  explicit SettingsStream(std::string bytes) : data(static_cast<std::string&&>(bytes)) {}

  // count 0: true, count < 0 or no destination: false, nothing copied.
  // Otherwise copies what is there; when fewer than `count` bytes remain the
  // rest of the destination is zero-filled, the position moves to the end
  // and the result is false.
  bool read(void* destination, std::int32_t count) override;
  // Copies `count` bytes at the position (growing the data as needed) and
  // advances the position past them.
  void write(const void* source, std::int32_t count) override;

  std::int64_t remaining() const;

  std::string data;
  std::int32_t position = 0;
};

// Empties `out`, then reads bytes up to a zero byte (consumed, not stored)
// or a failing read. False only when the very first read fails.
bool readText(SettingsStream* stream, std::string* out);
// A signed 32-bit length, then that many bytes. Length 0 empties `out`
// (true); a negative length leaves it alone (false); a short read empties it
// (false).
bool readCountedBytes(SettingsStream* stream, std::string* out);
// One read of `count` bytes into a fixed destination.
bool readRaw(SettingsStream* stream, void* destination, std::int32_t count);

// A little-endian number of 1, 2, 4 or 8 bytes (zero-filled on a short read).
template <typename T>
bool readNumber(SettingsStream* stream, T* out) {
  unsigned char bytes[sizeof(T)];
  const bool complete = stream->read(bytes, static_cast<std::int32_t>(sizeof(T)));
  using Unsigned = typename std::make_unsigned<T>::type;
  Unsigned value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<Unsigned>(value << 8 | bytes[i]);
  *out = static_cast<T>(value);
  return complete;
}
