// The data area's record stream produced in order, a chunk at a time, with
// the files' bytes read from disk as the stream reaches them. Only the
// chunk being filled is in memory, never the whole stream or a whole file.
//
// The layout (every length word's offset, the stream's size) is known
// before any file is read, from the files' sizes; a file whose size changed
// since then fails the read instead of shifting every record behind it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/data_writer.h"

namespace builder {

class RecordStream {
 public:
  // False with a message when a file or record is outside the format's
  // limits or the stream would exceed 2 GiB.
  bool layOut(const std::vector<InputFile>& files, std::string* error);
  ~RecordStream();

  std::size_t size() const { return size_; }
  // Stream offsets of the records' length words, in order.
  const std::vector<std::size_t>& lengthWords() const { return lengthWords_; }
  const std::vector<std::int32_t>& fileSizes() const { return fileSizes_; }

  // Appends the next `count` stream bytes to `out`. False with a message
  // naming the file when one cannot be read or changed size.
  bool read(std::size_t count, std::string& out, std::string* error);

 private:
  // One record: the bytes before the file's content (length word, name,
  // kinds) and after it (checksum, time, texts); the checksum, known once
  // the content was read, is written into the tail then.
  struct Layout {
    std::string head;
    std::string tail;
    std::uint64_t contentSize;
  };
  bool readContent(const InputFile& file, std::size_t count, std::string& out, std::string* error);
  void closeFile();

  const std::vector<InputFile>* files_ = nullptr;
  std::vector<Layout> layout_;
  std::vector<std::size_t> lengthWords_;
  std::vector<std::int32_t> fileSizes_;
  std::size_t size_ = 0;

  // Read position: record, part (0 head, 1 content, 2 tail), offset in it.
  std::size_t record_ = 0;
  int part_ = 0;
  std::uint64_t offset_ = 0;
  std::FILE* file_ = nullptr;
  std::uint64_t sum_ = 0;  // ArchiveChecksum of the content so far, see readContent
  std::uint8_t pending_[4] = {};
  int pendingCount_ = 0;
};

}  // namespace builder
