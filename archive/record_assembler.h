// The record stream of the data area, put together from chunk contents.
//
// Chunks are unpacked one at a time as records are needed, so a record may
// begin in one content and end in a later one. Its length word, though, is
// only ever looked for in the front content: the builder never splits one,
// and a stream that does can never yield its record.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class RecordAssembler {
 public:
  // Queues the content of the next chunk; an empty content adds nothing.
  void append(std::string content);
  // The next whole record (without its length word) into *record. False,
  // consuming nothing, while the queue does not hold the whole record, or
  // when the length word is negative or not inside the front content.
  bool takeRecord(std::string* record);
  // Whether any queued byte is still unread.
  bool hasUnread() const;

 private:
  std::int64_t queuedBytes() const;

  std::deque<std::string> contents_;
  std::size_t offset_ = 0;  // read offset into the front content
};
