#include "archive/unpack.h"

#include <algorithm>
#include <cstring>

#include "archive/bit_buffer.h"
#include "sg_core/little_endian.h"

namespace {

// The output is sized to N at once for ordinary blocks; beyond this it grows
// as it is written, so a damaged size word cannot claim gigabytes before a
// single token has been decoded.
constexpr std::uint32_t kMaxUpfrontSize = 64u << 20;

// The output area: `filled` bytes are decoded; the string may be longer, the
// bytes beyond `filled` are scratch that later tokens overwrite. Short
// copies write a little past their end into that scratch, which is cheaper
// than copying an exact, variable length.
struct Output {
  std::string* data;
  std::uint32_t size;  // N
  std::uint32_t filled = 0;

  // Room for `n` more bytes (n <= size - filled).
  char* reserve(std::uint32_t n) {
    const std::uint32_t need = filled + n;
    if (need > data->size()) {
      const std::uint32_t doubled = static_cast<std::uint32_t>(std::min<std::size_t>(size, data->size() * 2));
      data->resize(std::max(need, doubled));
    }
    return &(*data)[filled];
  }
  std::uint32_t slack() const { return static_cast<std::uint32_t>(data->size()) - filled; }
};

// Literal bytes that start `shift` (1..7) bits into a byte: each output byte
// is put together from two neighbouring input bytes, eight at a time while
// the block has nine bytes left to read.
void copyShiftedBytes(char* dest, const std::uint8_t* src, const std::uint8_t* blockEnd, std::uint32_t count,
                      unsigned shift) {
  std::uint32_t i = 0;
  for (; i + 8 <= count && blockEnd - (src + i) >= 9; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, src + i, 8);
    word = word >> shift | static_cast<std::uint64_t>(src[i + 8]) << (64 - shift);
    std::memcpy(dest + i, &word, 8);
  }
  for (; i < count; ++i) dest[i] = static_cast<char>(src[i] >> shift | src[i + 1] << (8 - shift));
}

// Decodes tokens until the output holds N bytes. Counts, lengths and
// distances are 32-bit unsigned with wrap-around (a count can wrap to 0). A
// token that would take the output beyond N fails at once: the output only
// ever grows, so it could never end at exactly N any more.
bool decodeTokens(BitBuffer* in, Output* out) {
  while (out->filled < out->size) {
    const std::uint32_t room = out->size - out->filled;
    std::uint32_t value = 0;
    in->refill();
    if (in->count < 2) {
      // One bit left at most: every token needs more than that.
      return false;
    }
    const unsigned kind = static_cast<unsigned>(in->bits & 3);
    if ((kind & 1) == 0) {
      // Literal run: 0, count = V(2, 2) + 1, then count bytes.
      in->consume(1);
      if (!in->readVariable(2, 2, &value)) return false;
      const std::uint32_t count = value + 1;
      if (count > room || in->remaining() < static_cast<std::uint64_t>(count) * 8) return false;
      char* dest = out->reserve(count);
      if (count <= in->count / 8) {
        for (std::uint32_t i = 0; i < count; ++i) {
          dest[i] = static_cast<char>(in->bits);
          in->consume(8);
        }
      } else {
        const std::uint8_t* src = in->bytes + in->bytePosition();
        const unsigned shift = in->bitShift();
        if (shift == 0)
          std::memcpy(dest, src, count);
        else
          copyShiftedBytes(dest, src, in->bytes + in->length, count, shift);
        in->skip(static_cast<std::uint64_t>(count) * 8);
      }
      out->filled += count;
    } else if (kind == 1) {
      // Back-reference: 1 0, length = V(2, 1) + 4, distance = V(12, 2) + 4.
      in->consume(2);
      if (!in->readVariable(2, 1, &value)) return false;
      const std::uint32_t length = value + 4;
      if (!in->readVariable(12, 2, &value)) return false;
      const std::uint32_t distance = value + 4;
      // The source range must lie in what is already written, so a copy
      // longer than its distance (an overlapping copy) fails too.
      if (distance > out->filled || length > distance || length > room) return false;
      char* dest = out->reserve(length);
      const char* src = dest - distance;
      if (length <= 16 && distance >= 16 && out->slack() >= 16)
        std::memcpy(dest, src, 16);  // reaches into scratch only
      else
        std::memcpy(dest, src, length);
      out->filled += length;
    } else {
      // Byte run: 1 1, a byte, then count = V(1, 1) + 3 copies of it.
      in->consume(2);
      std::uint32_t byte = 0;
      if (!in->read(8, &byte)) return false;
      if (!in->readVariable(1, 1, &value)) return false;
      const std::uint32_t count = value + 3;
      if (count > room) return false;
      char* dest = out->reserve(count);
      if (count <= 8 && out->slack() >= 8)
        std::memset(dest, static_cast<int>(byte), 8);
      else
        std::memset(dest, static_cast<int>(byte), count);
      out->filled += count;
    }
  }
  return out->filled == out->size;
}

// Decodes into `output`, which grows as needed when it is shorter than the
// block's `size`.
bool decodeBlock(const std::uint8_t* data, std::size_t length, std::int32_t size, std::string* output) {
  Output sink{output, static_cast<std::uint32_t>(size)};
  BitBuffer bits(data, length, 8);
  if (!decodeTokens(&bits, &sink)) return false;
  output->resize(sink.filled);
  return true;
}

}  // namespace

bool PackedBlockSize(const std::uint8_t* data, std::size_t length, std::int32_t* size) {
  if (data == nullptr || length < 8) return false;
  if (LoadLittleEndian32(data) != kPackedBlockMagic) return false;
  *size = static_cast<std::int32_t>(LoadLittleEndian32(data + 4));
  return *size >= 0;
}

bool unpackBlock(const std::uint8_t* data, std::size_t length, std::string* out) {
  std::int32_t size = 0;
  if (out == nullptr || !PackedBlockSize(data, length, &size)) return false;
  std::string output(std::min(static_cast<std::uint32_t>(size), kMaxUpfrontSize), '\0');
  if (!decodeBlock(data, length, size, &output)) return false;
  out->swap(output);
  return true;
}

bool unpackBlockInto(const std::uint8_t* data, std::size_t length, std::string* buffer) {
  std::int32_t size = 0;
  if (buffer == nullptr || !PackedBlockSize(data, length, &size)) return false;
  if (buffer->size() < static_cast<std::size_t>(size)) return false;
  return decodeBlock(data, length, size, buffer);
}

bool unpackBlock(std::string* block) {
  if (block == nullptr) return false;
  return unpackBlock(reinterpret_cast<const std::uint8_t*>(block->data()), block->size(), block);
}
