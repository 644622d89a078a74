#include "archive/unpack.h"

#include <algorithm>
#include <cstring>

#include "archive/bit_reader.h"

namespace {

// Reserving N up front saves reallocations for ordinary blocks; beyond this
// the output grows as it is written, so a damaged size word cannot claim
// gigabytes before a single token has been decoded.
constexpr std::uint32_t kMaxUpfrontReserve = 64u << 20;
// Byte runs are written in pieces no larger than this.
constexpr std::uint32_t kRunPiece = 1024;

std::uint32_t loadLittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Decodes tokens until the output holds `size` bytes. Counts, lengths and
// distances are 32-bit unsigned with wrap-around. A token that would take
// the output beyond `size` fails at once: the output only ever grows, so it
// could never end at exactly `size` any more.
bool decodeTokens(BitReader* bits, std::uint32_t size, std::string* out) {
  while (out->size() < size) {
    const std::uint32_t room = size - static_cast<std::uint32_t>(out->size());
    std::uint32_t value = 0;
    if (bits->readBit() == 0) {
      // Literal run: count = V(2, 2) + 1, then count bytes.
      if (!readVariable(bits, 2, 2, &value)) return false;
      const std::uint32_t count = value + 1;
      if (count > room || bits->remaining() < static_cast<std::int64_t>(count) * 8) return false;
      const std::size_t start = out->size();
      out->resize(start + count);
      char* dest = &(*out)[start];
      if ((bits->position & 7) == 0) {
        std::memcpy(dest, bits->bytes + (bits->position >> 3), count);
        bits->position += static_cast<std::int64_t>(count) * 8;
      } else {
        for (std::uint32_t i = 0; i < count; ++i) {
          bits->readBits(8, &value);
          dest[i] = static_cast<char>(value);
        }
      }
    } else if (bits->readBit() == 0) {
      // Back-reference: length = V(2, 1) + 4, distance = V(12, 2) + 4.
      if (!readVariable(bits, 2, 1, &value)) return false;
      const std::uint32_t length = value + 4;
      if (!readVariable(bits, 12, 2, &value)) return false;
      const std::uint32_t distance = value + 4;
      const std::int64_t outLength = static_cast<std::int64_t>(out->size());
      const std::int64_t source = outLength - distance;
      // The source range must lie in what is already written, so a copy
      // longer than its distance (an overlapping copy) fails too.
      if (source < 0 || source + length > outLength) return false;
      if (length > room) return false;
      out->resize(static_cast<std::size_t>(outLength) + length);
      std::memcpy(&(*out)[static_cast<std::size_t>(outLength)], out->data() + source, length);
    } else {
      // Byte run: a byte, then count = V(1, 1) + 3 copies of it.
      std::uint32_t byte = 0;
      if (!bits->readBits(8, &byte)) return false;
      if (!readVariable(bits, 1, 1, &value)) return false;
      std::uint32_t count = value + 3;
      if (count > room) return false;
      while (count > 0) {
        const std::uint32_t piece = std::min(count, kRunPiece);
        out->append(piece, static_cast<char>(byte));
        count -= piece;
      }
    }
  }
  return out->size() == size;
}

}  // namespace

bool unpackBlock(const std::uint8_t* data, std::size_t length, std::string* out) {
  if (data == nullptr || out == nullptr || length < 8) return false;
  if (loadLittleEndian32(data) != kPackedBlockMagic) return false;
  const std::int32_t size = static_cast<std::int32_t>(loadLittleEndian32(data + 4));
  if (size < 0) return false;
  std::string output;
  output.reserve(std::min(static_cast<std::uint32_t>(size), kMaxUpfrontReserve));
  BitReader bits(data, length, 64);
  if (!decodeTokens(&bits, static_cast<std::uint32_t>(size), &output)) return false;
  out->swap(output);
  return true;
}

bool unpackBlock(std::string* block) {
  if (block == nullptr) return false;
  return unpackBlock(reinterpret_cast<const std::uint8_t*>(block->data()), block->size(), block);
}
