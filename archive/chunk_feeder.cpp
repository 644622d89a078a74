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
