#include "archive/chunk_feeder.h"

#include <cstring>
#include <string>
#include <utility>

#include "archive/checksum.h"
#include "archive/data_area_errors.h"
#include "archive/unpack.h"

int feedChunk(ChunkFeeder* feeder, RecordAssembler* records) {
  if (feeder->unread < 8) return kErrorChunkLength;
  const std::uint8_t* head = feeder->data + feeder->position;
  std::uint32_t lengthWord, check;
  std::memcpy(&lengthWord, head, 4);
  std::memcpy(&check, head + 4, 4);
  feeder->position += 8;
  feeder->unread -= 8;
  const std::int32_t length = static_cast<std::int32_t>(lengthWord);
  if (length < 1 || length > feeder->unread) return kErrorChunkLength;

  const std::uint8_t* stored = feeder->data + feeder->position;
  if (feeder->testChecksums && ArchiveChecksum(stored, length) != check) return kErrorChunkChecksum;
  std::string content;
  if (feeder->packed) {
    // Unpacked straight from the data area: the stored bytes are never
    // copied on their own.
    if (!unpackBlock(stored, static_cast<std::size_t>(length), &content)) return kErrorChunkUnpack;
  } else {
    content.assign(reinterpret_cast<const char*>(stored), static_cast<std::size_t>(length));
  }
  records->append(std::move(content));
  feeder->position += length;
  feeder->unread -= length;
  return 0;
}

std::int64_t recordStreamBound(const ChunkFeeder& feeder) {
  std::int64_t bound = 0;
  std::int64_t position = feeder.position;
  std::int64_t unread = feeder.unread;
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
      std::memcpy(&sizeWord, head + 12, 4);
      const std::int32_t size = static_cast<std::int32_t>(sizeWord);
      if (size > 0) bound += size;
    }
    position += 8 + length;
    unread -= 8 + length;
  }
  return bound;
}
