#include "archive/chunk_prefetch.h"

#include <utility>

#include "archive/data_area_errors.h"
#include "archive/unpack.h"
#include "platform/thread.h"

namespace {

// Chunks the builder makes are far smaller. A block that declares more is
// unpacked when it is needed, where the decoder grows its output as it
// goes, so a damaged size word never claims memory ahead.
constexpr std::int32_t kMostUnpackedAhead = 64 << 20;

}  // namespace

void ChunkPrefetch::unpackAhead(void* context) {
  ChunkPrefetch& self = *static_cast<ChunkPrefetch*>(context);
  self.result_ = testChunkCheck(self.at_, self.head_);
  // Within the room begin() reserved: no allocation here.
  self.content_.resize(self.unpackedSize_);
  if (self.result_ == 0 &&
      !unpackBlockInto(self.head_.stored, static_cast<std::size_t>(self.head_.length), &self.content_))
    self.result_ = kErrorChunkUnpack;
}

void ChunkPrefetch::settle() {
  plat::joinThread(worker_);
  worker_ = 0;
}

void ChunkPrefetch::drop() {
  settle();
  ahead_ = false;
  std::string().swap(content_);
}

void ChunkPrefetch::begin(const ChunkFeeder& feeder) {
  // Plain chunks are only copied: a thread would gain nothing.
  if (!feeder.packed || feeder.unread == 0) return;
  at_ = feeder;
  if (readChunkHead(at_, &head_) != 0) return;
  std::int32_t size = 0;
  if (!PackedBlockSize(head_.stored, static_cast<std::size_t>(head_.length), &size) || size > kMostUnpackedAhead)
    return;
  // Only the room is taken here. The worker fills it, so the first touch of
  // every new page of a chunk (tens of milliseconds for the builder's
  // chunks) is not the writing thread's time.
  unpackedSize_ = static_cast<std::size_t>(size);
  content_.clear();
  content_.reserve(unpackedSize_);
  worker_ = plat::startThread(unpackAhead, this);
  ahead_ = worker_ != 0;
  if (!ahead_) std::string().swap(content_);
}

int ChunkPrefetch::feed(ChunkFeeder* feeder, RecordAssembler* records) {
  settle();
  ChunkHead head;
  std::string content;
  int code = 0;
  const bool taken = ahead_ && at_.data == feeder->data && at_.position == feeder->position;
  if (taken) {
    head = head_;
    code = result_;
    content.swap(content_);
  }
  ahead_ = false;
  std::string().swap(content_);
  if (!taken) {
    // Nothing was unpacked ahead (the first chunk, say): the worker begins
    // the next chunk now and unpacks it while this thread unpacks this one.
    code = readChunkHead(*feeder, &head);
    if (code != 0) return code;
    ChunkFeeder after = *feeder;
    passChunk(&after, head);
    begin(after);
    code = testChunkCheck(*feeder, head);
    if (code == 0) code = chunkContent(*feeder, head, &content);
  }
  if (code != 0) return code;
  records->append(std::move(content));
  passChunk(feeder, head);
  if (taken) begin(*feeder);
  return 0;
}
