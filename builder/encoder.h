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
#include <vector>

#include "builder/match_finder.h"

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

// A large block packed in pieces on several threads. The block is indexed
// once (MatchIndex) and the pieces search that one index side by side. Each
// piece's tokens cover the bytes [begin, end) of the block and may refer
// back to any byte of the block before them, exactly as in a block packed
// in one go, so big blocks (with their long back-references) still pack on
// every core. The tokens never reach past `end`; the block is the pieces
// joined in order. Pieces are cut at fixed offsets, so the result does not
// depend on how many threads packed them.
constexpr std::size_t kPackPieceSize = std::size_t{2} << 20;

struct PackedPiece {
  std::string bits;       // the token bits, zero-padded to whole bytes
  std::uint64_t bitCount = 0;
};

// Packs the piece [begin, end) of the indexed block.
void packPiece(const MatchIndex& index, std::size_t begin, std::size_t end, PackLevel level, PackedPiece* out);
// Writes the packed block of `size` bytes made of `pieces` (in order) to
// `out`. Fails only when the size does not fit the format's size field.
bool joinPackedPieces(std::size_t size, const std::vector<PackedPiece>& pieces, std::string& out);

}  // namespace builder
