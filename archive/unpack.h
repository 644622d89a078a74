// Decoder of the packed-block format (an LZ77-style format with
// variable-width bit fields; the token layout is in docs/archive-format.md).
//
// Block: u32 magic 0x9EC72BA1, i32 unpacked size N, then the token bits
// from bit 64 on. The decoder reads nothing outside the block and never
// writes more than N bytes of output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint32_t kPackedBlockMagic = 0x9EC72BA1u;

// Decodes the block at [data, data + length) into *out (replacing its
// content). False, with *out left as it was, when the block is damaged.
bool unpackBlock(const std::uint8_t* data, std::size_t length, std::string* out);
// The unpacked size N that the block declares; false when [data, data +
// length) is no block.
bool PackedBlockSize(const std::uint8_t* data, std::size_t length, std::int32_t* size);
// Decodes the block into *buffer, which the caller has made at least N
// bytes long: nothing is allocated, so the decoding may run on a thread of
// its own. On success *buffer holds the N output bytes; on failure its
// content is undefined.
bool unpackBlockInto(const std::uint8_t* data, std::size_t length, std::string* buffer);
// Decodes the block held in *block in place: on success its content becomes
// the N output bytes; on failure it is unchanged.
bool unpackBlock(std::string* block);
