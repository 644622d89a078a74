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

// The output: `size` bytes (N) are wanted, `filled` are decoded so far. The
// string may be longer than `filled`; the bytes beyond it are scratch that
// later tokens overwrite, and short copies write a little past their end
// into that scratch, which is cheaper than copying an exact, variable
// length. The decoding loop keeps its own copies of these fields: stores
// of output bytes could otherwise change them as far as the compiler can
// tell, and it would reload them after every copy.
struct Output {
  std::string* data;
  char* base;              // &(*data)[0]
  std::uint32_t capacity;  // data->size()
  std::uint32_t size;
  std::uint32_t filled;
};

// Makes room for `n` more bytes (filled + n <= size).
__attribute__((noinline)) void grow(Output* out, std::uint32_t n) {
  const std::uint32_t need = out->filled + n;
  const std::uint32_t doubled = static_cast<std::uint32_t>(std::min<std::size_t>(out->size, out->data->size() * 2));
  out->data->resize(std::max(need, doubled));
  out->base = &(*out->data)[0];
  out->capacity = static_cast<std::uint32_t>(out->data->size());
}

inline char* reserve(Output* out, std::uint32_t n) {
  if (out->capacity - out->filled < n) grow(out, n);
  return out->base + out->filled;
}

// Literal bytes that start `shift` (0..7) bits into `src`: each output byte
// is put together from two neighbouring input bytes.
__attribute__((noinline)) void copyShiftedBytes(char* dest, const std::uint8_t* src, std::uint32_t count,
                                                unsigned shift) {
  if (shift == 0) {
    std::memcpy(dest, src, count);
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) dest[i] = static_cast<char>(src[i] >> shift | src[i + 1] << (8 - shift));
}

// The same a word at a time, where the block has at least count + one word
// of input left at `src` and the output as much room: the last word's bytes
// beyond `count` are scratch.
inline void copyShiftedWords(char* dest, const std::uint8_t* src, std::uint32_t count, unsigned shift) {
  for (std::uint32_t i = 0; i < count; i += sizeof(BitWord)) {
    // Two shifts, so that a shift of 0 moves the next byte out entirely.
    const BitWord word = BitBuffer::load(src + i) >> shift |
                         static_cast<BitWord>(src[i + sizeof(BitWord)]) << 1 << (kBitWordBits - 1 - shift);
    std::memcpy(dest + i, &word, sizeof word);
  }
}

// Bits of the stream at the cursor, taken as one word, and how many of them
// the token has used so far. Near the end of the block the word holds what
// is left; `valid` says how many of its bits are the stream's.
struct Peek {
  BitWord word;
  unsigned valid;
  unsigned used;
};

__attribute__((noinline)) Peek peekNearEnd(BitBuffer in) {
  BitWord word = 0;
  const std::size_t left = static_cast<std::size_t>(in.end - in.at);
  for (std::size_t i = 0; i < left; ++i) word |= static_cast<BitWord>(in.at[i]) << (8 * i);
  return Peek{word >> in.shift, static_cast<unsigned>(left * 8 - in.shift), 0};
}

inline Peek peekAt(const BitBuffer& in) {
  if (in.canPeek()) return Peek{in.peek(), in.peekBits(), 0};
  return peekNearEnd(in);
}

// V(base, step) from the peeked word, when all of it lies in the valid bits
// and its value is narrower than 32 bits (the common case by far).
inline bool peekVariable(Peek* p, unsigned base, unsigned step, std::uint32_t* out) {
  constexpr BitWord kTopBit = BitWord{1} << (kBitWordBits - 1);
  const BitWord rest = p->word >> p->used;
  // Bits above `valid` are 0, so the prefix never counts them as ones.
  const unsigned ones = BitBuffer::trailingZeros(~rest | kTopBit);
  const unsigned width = base + ones * step;
  const unsigned end = p->used + ones + 1 + width;
  // (A 32-bit word has no room for a field of 32 value bits anyway.)
  if ((kBitWordBits > 32 && width >= 32) || end > p->valid) return false;
  *out = static_cast<std::uint32_t>(rest >> (ones + 1)) & ((std::uint32_t{1} << width) - 1);
  p->used = end;
  return true;
}

// The careful reads stay out of line and are given a copy of the decoding
// loop's cursor: were the address of the loop's own taken, the compiler
// would keep it in memory, and every output store might change it.
__attribute__((noinline)) bool readVariableCarefully(BitBuffer* in, unsigned skip, unsigned base, unsigned step,
                                                     std::uint32_t* out) {
  in->consume(skip);
  return in->readVariable(base, step, out);
}

// The byte of a byte run after its two kind bits.
__attribute__((noinline)) bool readByteCarefully(BitBuffer* in, std::uint32_t* byte) {
  in->consume(2);
  return in->read(8, byte);
}

// The next V(base, step) after the `used` bits of the peek, taken from the
// word where it lies there whole and by the careful reads otherwise; the
// cursor moves past it.
inline bool readNumber(BitBuffer* in, Peek* p, unsigned base, unsigned step, std::uint32_t* out) {
  const unsigned before = p->used;
  if (__builtin_expect(peekVariable(p, base, step, out), 1)) {
    in->consume(p->used);
    return true;
  }
  BitBuffer copy = *in;
  const bool ok = readVariableCarefully(&copy, before, base, step, out);
  *in = copy;
  return ok;
}

// Decodes tokens until the output holds N bytes. Counts, lengths and
// distances are 32-bit unsigned with wrap-around (a count can wrap to 0). A
// token that would take the output beyond N fails at once: the output only
// ever grows, so it could never end at exactly N any more.
bool decodeTokens(BitBuffer cursor, Output* output) {
  constexpr std::uint32_t kWord = sizeof(BitWord);
  BitBuffer in = cursor;
  Output out = *output;
  while (out.filled < out.size) {
    const std::uint32_t room = out.size - out.filled;
    std::uint32_t value = 0;
    Peek p = peekAt(in);
    // One bit left at most: every token needs more than that.
    if (p.valid < 2) return false;
    if ((p.word & 1) == 0) {
      // Literal run: 0, count = V(2, 2) + 1, then count bytes.
      p.used = 1;
      if (!readNumber(&in, &p, 2, 2, &value)) return false;
      const std::uint32_t count = value + 1;
      if (count > room) return false;
      if (static_cast<std::size_t>(in.end - in.at) >= count + kWord && out.capacity - out.filled >= count + kWord) {
        copyShiftedWords(out.base + out.filled, in.at, count, in.shift);
      } else {
        if (in.remaining() < static_cast<std::uint64_t>(count) * 8) return false;
        copyShiftedBytes(reserve(&out, count), in.at, count, in.shift);
      }
      in.at += count;
      out.filled += count;
    } else if ((p.word & 2) == 0) {
      // Back-reference: 1 0, length = V(2, 1) + 4, distance = V(12, 2) + 4.
      p.used = 2;
      if (!readNumber(&in, &p, 2, 1, &value)) return false;
      const std::uint32_t length = value + 4;
      // A 64-bit word mostly holds the distance too, behind the length; a
      // 32-bit one seldom does, and is loaded afresh.
      // (A length from the word ends below bit 64: its width is under 32.)
      const bool lengthFromWord = p.used > 2;
      p = kBitWordBits >= 64 && lengthFromWord ? Peek{p.word >> p.used, p.valid - p.used, 0} : peekAt(in);
      if (!readNumber(&in, &p, 12, 2, &value)) return false;
      const std::uint32_t distance = value + 4;
      // The source range must lie in what is already written, so a copy
      // longer than its distance (an overlapping copy) fails too.
      if (distance > out.filled || length > distance || length > room) return false;
      char* dest = out.base + out.filled;
      const char* src = dest - distance;
      const std::uint32_t slack = out.capacity - out.filled;
      if (length <= 16 && distance >= 16 && slack >= 16) {
        std::memcpy(dest, src, 16);  // reaches into scratch only
      } else if (length <= 64 && slack >= length + kWord) {
        // Word by word, front to back. The bytes the copy needs lie before
        // the destination (length <= distance), so no store changes them;
        // a word may also take bytes at or after it, which only land in
        // the scratch beyond `length`.
        for (std::uint32_t i = 0; i < length; i += kWord) {
          BitWord word;
          std::memcpy(&word, src + i, sizeof word);
          std::memcpy(dest + i, &word, sizeof word);
        }
      } else {
        dest = reserve(&out, length);
        std::memcpy(dest, dest - distance, length);
      }
      out.filled += length;
    } else {
      // Byte run: 1 1, a byte, then count = V(1, 1) + 3 copies of it.
      std::uint32_t byte = 0;
      if (p.valid >= 10) {
        byte = static_cast<std::uint32_t>(p.word >> 2) & 0xFF;
        p.used = 10;
      } else {
        // Near the end: the byte, and then the count, from the careful reads.
        BitBuffer copy = in;
        if (!readByteCarefully(&copy, &byte)) return false;
        in = copy;
        p = Peek{0, 0, 0};
      }
      if (!readNumber(&in, &p, 1, 1, &value)) return false;
      const std::uint32_t count = value + 3;
      if (count > room) return false;
      if (count <= 8 && out.capacity - out.filled >= 8)
        std::memset(out.base + out.filled, static_cast<int>(byte), 8);
      else
        std::memset(reserve(&out, count), static_cast<int>(byte), count);
      out.filled += count;
    }
  }
  *output = out;
  return true;
}

// Decodes into `output`, which grows as needed when it is shorter than the
// block's `size`.
bool decodeBlock(const std::uint8_t* data, std::size_t length, std::int32_t size, std::string* output) {
  Output sink{output, &(*output)[0], static_cast<std::uint32_t>(output->size()), static_cast<std::uint32_t>(size), 0};
  if (!decodeTokens(BitBuffer(data, length, 8), &sink)) return false;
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
