// The record stream of the data area, put together from chunk contents.
//
// Chunks are unpacked one at a time as records are needed, so a record may
// begin in one content and end in a later one. Its length word, though, is
// only ever looked for in the front content: the builder never splits one,
// and a stream that does can never yield its record.
//
// A record that lies whole in one content is handed over where it lies,
// without a copy. One that spans contents is put together: once its length
// word is read, arriving bytes are copied straight into the record and each
// content is freed as soon as it is used up, so a record of a large file is
// held once, not a second time as the contents it came in.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sg_core/byte_buffer.h"

// A record as takeRecord hands it over: in the content it lies in, or put
// together in a buffer of its own. Valid until the next append or
// takeRecord of the assembler that gave it.
class RecordBytes {
 public:
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend class RecordAssembler;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  ByteBuffer joined_;
};

class RecordAssembler {
 public:
  // The stream will bring at most `bytes` more bytes. A record longer than
  // what is queued plus that can never be completed and is not begun, so a
  // damaged length word takes no memory. Unlimited by default.
  void expectAtMost(std::int64_t bytes) { toCome_ = bytes < 0 ? 0 : bytes; }
  // Adds the content of the next chunk; an empty content adds nothing.
  void append(std::string content);
  // The next whole record (without its length word) into *record. False
  // while the record is not complete, or when its length word is negative
  // or not inside the front content.
  bool takeRecord(RecordBytes* record);
  // Whether any byte of the stream is still unread.
  bool hasUnread() const { return queued_ > 0 || filling_; }

 private:
  // Begins the next record when its length word is there; copies queued
  // bytes into the record being filled.
  void advance();
  bool beginRecord();
  bool noContent() const { return front_ == contents_.size(); }
  void dropFront();

  // Bytes not yet copied into a record, from contents_[front_] on: a queue
  // on the vector the stub has anyway (a deque brings its own code).
  std::vector<std::string> contents_;
  std::size_t front_ = 0;
  std::size_t offset_ = 0;            // read offset into the front content
  std::int64_t queued_ = 0;           // unread bytes in contents_
  std::int64_t toCome_ = std::numeric_limits<std::int64_t>::max();
  ByteBuffer record_;                 // the record being filled
  std::size_t filled_ = 0;
  bool filling_ = false;
  bool inPlace_ = false;      // the begun record lies whole in the front content
  std::size_t length_ = 0;    // its length
  bool stuck_ = false;  // a length word that can never yield its record
};
