// Walking the data area file by file: chunks are fed as records are
// needed, every record is read and checked and its target computed, and
// the file goes to the caller. The installer and the builder's extraction
// share this walk, so both accept and refuse exactly the same areas.
#pragma once

#include <cstdint>
#include <vector>

#include "archive/chunk_feeder.h"
#include "archive/file_record.h"
#include "archive/target_path.h"

struct RecordWalk {
  const std::uint8_t* data = nullptr;  // the complete data area
  std::int32_t size = 0;
  const std::vector<std::int32_t>* fileSizes = nullptr;  // FileSizes; FileCount is its size
  bool testChecksums = false;  // flag word 2 bit 0x1
  bool packed = false;         // flag word 1 bit 0x20
  const TargetFolders* folders = nullptr;

  // Callbacks, each optional; `context` is passed back to them.
  void* context = nullptr;
  void (*beforeChunk)(void* context) = nullptr;
  void (*beforeRecord)(void* context, std::int64_t index, std::int64_t count) = nullptr;
  void (*betweenFields)() = nullptr;  // see readFileRecord
  void (*onFile)(void* context, const FileRecord& record, const FileTarget& target) = nullptr;
  // Feeds the next chunk in place of feedChunk (which it must equal in
  // effect and result), e.g. from a chunk unpacked ahead; `feedContext` is
  // passed back to it.
  int (*feedChunk)(void* feedContext, ChunkFeeder* feeder, RecordAssembler* records) = nullptr;
  void* feedContext = nullptr;
};

// 0 when all FileCount files were handed over and nothing is left (neither
// unread data-area bytes, 80, nor record-stream bytes, 83); else the first
// error number of the chunks, records or targets.
int walkFileRecords(const RecordWalk& walk);
