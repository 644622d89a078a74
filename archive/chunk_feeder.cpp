/*
 * Turns the chunk at the feeder's position into record-stream bytes: the head is bounds-checked
 * first, then the stored bytes are checksummed, unpacked or copied, and appended. The later steps
 * rely on a head that readChunkHead accepted, because they don't check its length again. Position
 * and unread move together, and only in passChunk.
 */
#include "archive/chunk_feeder.h"

#include <cstring>
#include <string>
#include <utility>

#include "archive/checksum.h"
#include "archive/data_area_errors.h"
#include "archive/unpack.h"

int readChunkHead(const ChunkFeeder& feeder, ChunkHead* head) {
  if (feeder.unread < 8) return kErrorChunkLength;
  const std::uint8_t* at = feeder.data + feeder.position;
  std::uint32_t lengthWord;
  // Chunks follow each other without padding: after a 5-byte chunk at offset 0 the next head
  // starts at 13, so the words are copied rather than read through a cast pointer.
  std::memcpy(&lengthWord, at, 4);
  std::memcpy(&head->check, at + 4, 4);
  head->length = static_cast<std::int32_t>(lengthWord);
  // A length word of 0x80000000 or more turns negative and fails here; with 20 bytes unread, 12 is
  // the largest length accepted.
  if (head->length < 1 || head->length > feeder.unread - 8) return kErrorChunkLength;
  head->stored = at + 8;
  return 0;
}

int testChunkCheck(const ChunkFeeder& feeder, const ChunkHead& head) {
  if (feeder.testChecksums && ArchiveChecksum(head.stored, head.length) != head.check) return kErrorChunkChecksum;
  return 0;
}

int chunkContent(const ChunkFeeder& feeder, const ChunkHead& head, std::string* content) {
  if (feeder.packed) {
    // Unpacked straight from the data area: the stored bytes are never
    // copied on their own.
    if (!unpackBlock(head.stored, static_cast<std::size_t>(head.length), content)) return kErrorChunkUnpack;
  } else {
    content->assign(reinterpret_cast<const char*>(head.stored), static_cast<std::size_t>(head.length));
  }
  return 0;
}

void passChunk(ChunkFeeder* feeder, const ChunkHead& head) {
  feeder->position += 8 + head.length;
  feeder->unread -= 8 + head.length;
}

int feedChunk(ChunkFeeder* feeder, RecordAssembler* records) {
  ChunkHead head;
  int code = readChunkHead(*feeder, &head);
  if (code == 0) code = testChunkCheck(*feeder, head);
  std::string content;
  if (code == 0) code = chunkContent(*feeder, head, &content);
  // On failure nothing has been appended and the feeder still stands at this chunk.
  if (code != 0) return code;
  records->append(std::move(content));
  passChunk(feeder, head);
  return 0;
}

std::int64_t recordStreamBound(const ChunkFeeder& feeder) {
  std::int64_t bound = 0;
  std::int64_t position = feeder.position;
  std::int64_t unread = feeder.unread;
  // Two plain chunks of 10 and 6 bytes in 32 unread bytes leave 14, then 0, and give a bound of
  // 16.
  while (unread >= 8) {
    const std::uint8_t* head = feeder.data + position;
    std::uint32_t lengthWord;
    std::memcpy(&lengthWord, head, 4);
    const std::int32_t length = static_cast<std::int32_t>(lengthWord);
    if (length < 1 || length > unread - 8) break;
    if (!feeder.packed) {
      bound += length;
    } else {
      // A block too short for its size word does not unpack.
      if (length < 8) break;
      std::uint32_t sizeWord;
      // Offset 12 is the 8-byte chunk head plus the block's first four bytes; the length test
      // above keeps this read inside the chunk.
      std::memcpy(&sizeWord, head + 12, 4);
      const std::int32_t size = static_cast<std::int32_t>(sizeWord);
      if (size > 0) bound += size;
    }
    position += 8 + length;
    unread -= 8 + length;
  }
  return bound;
}
