#include "archive/record_walk.h"

#include "archive/chunk_feeder.h"
#include "archive/data_area_errors.h"
#include "archive/file_record_reader.h"
#include "archive/record_assembler.h"
#include "sg_core/checked_index.h"

int walkFileRecords(const RecordWalk& walk) {
  ChunkFeeder feeder(walk.data, walk.size, walk.testChecksums, walk.packed);
  RecordAssembler records;
  records.expectAtMost(recordStreamBound(feeder));
  const std::int64_t fileCount = walk.fileSizes ? static_cast<std::int64_t>(walk.fileSizes->size()) : 0;
  for (std::int64_t i = 0; i < fileCount; ++i) {
    // One record at a time: this one is freed before the next is begun.
    RecordBytes record;
    while (!records.takeRecord(&record)) {
      if (walk.beforeChunk) walk.beforeChunk(walk.context);
      const int code = walk.feedChunk ? walk.feedChunk(walk.feedContext, &feeder, &records) : feedChunk(&feeder, &records);
      if (code != 0) return code;
    }
    if (walk.beforeRecord) walk.beforeRecord(walk.context, i, fileCount);
    FileRecord file;
    int code = readFileRecord(record.data(), record.size(), itemAt(*walk.fileSizes, i), &file, walk.betweenFields);
    if (code != 0) return code;
    FileTarget target;
    code = computeTargetPath(&file, *walk.folders, &target);
    if (code != 0) return code;
    if (walk.onFile) walk.onFile(walk.context, file, target);
  }
  if (feeder.unread > 0) return kErrorDataLeftUnread;
  if (records.hasUnread()) return kErrorRecordsLeftOver;
  return 0;
}
