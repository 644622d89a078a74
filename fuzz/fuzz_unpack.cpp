// libFuzzer target: the packed-block decoder and the archive header reader
// on arbitrary bytes. Neither may read outside its input, crash or hang, and
// the decoder must agree with the plain bit-by-bit reference decoder on
// every input: same success, same output.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/archive_cursor.h"
#include "archive/header.h"
#include "archive/unpack.h"
#include "tests/shared/unpack_reference.h"

namespace {

// A few bytes can legitimately announce and produce 2 GiB of byte runs;
// the fuzzer explores the decoder, not the allocator, so announced sizes
// are kept to 1 MiB.
constexpr std::uint32_t kMaxFuzzOutput = 1u << 20;

std::uint32_t load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 8) {
    std::string block(reinterpret_cast<const char*>(data), size);
    const std::uint32_t announced = load32(data + 4) % (kMaxFuzzOutput + 1);
    for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<char>(announced >> (8 * i));
    std::string out;
    // A successful decode has exactly the size its block announced.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    const bool ok = unpackBlock(bytes, block.size(), &out);
    if (ok && out.size() != announced) __builtin_trap();
    std::string expected;
    if (reference::unpackBlock(bytes, block.size(), &expected) != ok || (ok && out != expected))
      __builtin_trap();
  }

  ArchiveCursor cursor(data, size);
  ArchiveHeader header;
  std::string packed;
  if (readArchiveHeader(&cursor, &header, &packed).ok()) {
    if (cursor.offset() > static_cast<std::int64_t>(size)) __builtin_trap();
    if (packed.size() >= 8 && load32(reinterpret_cast<const std::uint8_t*>(packed.data()) + 4) <= kMaxFuzzOutput)
      unpackBlock(&packed);
  }
  return 0;
}
