// Unpacking the next chunk of the data area while the files of the current
// one are written.
//
// Once a chunk is fed, the one after it is unpacked on a worker thread;
// when the record stream needs it, the walk waits for that thread and takes
// its content. A chunk that was not unpacked ahead (the first one) is
// unpacked on the walk's thread while the worker already does the next. Everything the user sees keeps its order: the walk still
// shows the chunk's status line first, and a damaged chunk is reported only
// when it is needed, exactly as feedChunk would report it. At most two
// unpacked chunks are in memory: the one being read and the next one.
//
// The worker only tests the chunk check and decodes into room this thread
// reserved for it, so it makes no system call and touches no heap:
// a process that ends while it runs (the user cancelled) loses nothing.
// Where no thread can be started, chunks are unpacked when needed.
#pragma once

#include <cstdint>
#include <string>

#include "archive/chunk_feeder.h"
#include "archive/record_assembler.h"
#include "platform/types.h"

class ChunkPrefetch {
 public:
  ChunkPrefetch() = default;
  ChunkPrefetch(const ChunkPrefetch&) = delete;
  ChunkPrefetch& operator=(const ChunkPrefetch&) = delete;
  ~ChunkPrefetch() { settle(); }

  // feedChunk with the next chunk unpacked ahead: the same result and the
  // same content, then the chunk after it is begun.
  int feed(ChunkFeeder* feeder, RecordAssembler* records);
  // Begins unpacking the chunk at the feeder's position ahead of need (the
  // first chunk, before the extraction): feed takes it when it arrives
  // there.
  void beginAt(const ChunkFeeder& feeder) {
    drop();
    begin(feeder);
  }
  // Forgets what was unpacked ahead (waiting for the worker first).
  void drop();
  // For RecordWalk::feedChunk.
  static int feedFrom(void* prefetch, ChunkFeeder* feeder, RecordAssembler* records) {
    return static_cast<ChunkPrefetch*>(prefetch)->feed(feeder, records);
  }

 private:
  void begin(const ChunkFeeder& feeder);
  void settle();  // waits for the worker
  static void unpackAhead(void* prefetch);

  // The chunk unpacked ahead: where it starts, its head, and the worker's
  // result (an error number of feedChunk, or 0) and content.
  bool ahead_ = false;
  ChunkFeeder at_;
  ChunkHead head_;
  int result_ = 0;
  std::string content_;
  std::size_t unpackedSize_ = 0;  // the block's declared size
  plat::Handle worker_ = 0;
};
