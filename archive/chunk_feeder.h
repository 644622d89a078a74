// Cutting the data area into chunks and feeding their contents to the
// record stream.
//
// Each chunk is an i32 length L (1 or more), the u32 ArchiveChecksum of
// its L stored bytes and the stored bytes themselves: a packed block when
// the product packs its data, else the plain content.
#pragma once

#include <cstdint>
#include <string>

#include "archive/record_assembler.h"

struct ChunkFeeder {
  const std::uint8_t* data = nullptr;  // the data area
  std::int64_t position = 0;           // next unread byte
  std::int64_t unread = 0;             // bytes from position to the end
  bool testChecksums = false;          // flag word 2 bit 0x1
  bool packed = false;                 // flag word 1 bit 0x20

  ChunkFeeder() = default;
  ChunkFeeder(const std::uint8_t* area, std::int64_t size, bool checksums, bool packedData)
      : data(area), unread(size), testChecksums(checksums), packed(packedData) {}
};

// Reads the next chunk and appends its content to `records`. 0 on success,
// else the error number: 61 when no chunk fits in the unread bytes, 62 for
// a wrong chunk checksum, 60 for a block that does not unpack.
int feedChunk(ChunkFeeder* feeder, RecordAssembler* records);

// The steps of feedChunk, for a caller that unpacks a chunk ahead of need.
// The chunk at the feeder's position, which is not moved: 0, or 61.
struct ChunkHead {
  const std::uint8_t* stored = nullptr;  // the L stored bytes
  std::int32_t length = 0;               // L
  std::uint32_t check = 0;               // the chunk check
};
int readChunkHead(const ChunkFeeder& feeder, ChunkHead* head);
// 0 when the stored bytes pass the chunk check (or the product does not
// test it), else 62.
int testChunkCheck(const ChunkFeeder& feeder, const ChunkHead& head);
// The chunk's content: 0, or 60 for a block that does not unpack.
int chunkContent(const ChunkFeeder& feeder, const ChunkHead& head, std::string* content);
// Moves the feeder behind the chunk.
void passChunk(ChunkFeeder* feeder, const ChunkHead& head);

// The most record-stream bytes the chunks from the feeder's position on can
// bring: their contents' sizes (a packed block's declared size) up to the
// first chunk whose length does not fit. Feeding stops at that chunk, and
// no block unpacks to more than it declares, so the stream never exceeds
// this. Reads only chunk heads.
std::int64_t recordStreamBound(const ChunkFeeder& feeder);
