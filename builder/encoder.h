// Encoder for the packed-block format read by unpackBlock.
//
// A packed block is the magic 0x9EC72BA1, the unpacked size as a signed
// 32-bit number, and a bit stream of literal runs, back-references and byte
// runs (see builder/packed_tokens.h). Back-references may reach anywhere in
// the bytes already produced, so the encoder indexes the whole block.
//
// The functions keep no state between calls and may run on several threads
// at once, each on its own block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace builder {

enum class PackLevel {
  Fast,     // greedy parse, short searches
  Default,  // optimal parse priced in bits, moderate searches
  Best,     // optimal parse, long searches
};

// Parses "fast", "default" or "best".
bool parsePackLevel(const std::string& name, PackLevel* level);
const char* packLevelName(PackLevel level);

// Packs `size` bytes at `data` and appends the packed block to `out`.
// Fails (appending nothing) only when the size does not fit the format's
// signed 32-bit size field.
bool packBlock(const std::uint8_t* data, std::size_t size, PackLevel level, std::string& out);

// Convenience form: `out` receives exactly the packed block of `input`.
bool packBlock(const std::string& input, PackLevel level, std::string& out);

}  // namespace builder
