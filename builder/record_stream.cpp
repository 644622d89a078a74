/*
 * Produces the data area in two passes: layOut encodes the parts around each file's content and
 * works out offsets from the file sizes, then repeated read calls take each record through head,
 * content and tail. readContent supplies the content and feeds the running checksum, which read
 * writes into the tail before that goes out. record_, part_ and offset_ carry the position from
 * call to call, so chunk borders may fall anywhere. layOut must succeed before the first read.
 */
#include "builder/record_stream.h"

#include <cstring>

#include "archive/checksum.h"
#include "builder/host_files.h"

namespace builder {

namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

RecordStream::~RecordStream() { closeFile(); }

void RecordStream::closeFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool RecordStream::layOut(const std::vector<InputFile>& files, std::string* error) {
  // Only the address is kept: the caller's vector must outlive the reads and stay unchanged, as
  // read takes paths and bytes from it by record index.
  files_ = &files;
  layout_.clear();
  lengthWords_.clear();
  fileSizes_.clear();
  layout_.reserve(files.size());
  std::uint64_t size = 0;
  for (const InputFile& file : files) {
    if (!checkInputFile(file, error)) return false;
    Layout l;
    l.contentSize = inputFileSize(file);
    std::string head = encodeRecordHead(file);
    // The checksum's place is kept; readContent fills it in.
    l.tail = encodeRecordTail(file, 0);
    const std::uint64_t record = head.size() + l.contentSize + l.tail.size();
    // Checked before the narrowing casts below, so that offsets and content sizes fit a signed
    // 32-bit number.
    if (size + record + 4 > 0x7FFFFFFFu) return fail(error, "data area exceeds 2 GiB");
    l.head.reserve(4 + head.size());
    // The length word does not count itself: records of 100 and 50 bytes put the words at 0 and
    // 104, and size ends at 158.
    for (int i = 0; i < 4; ++i) l.head.push_back(static_cast<char>(record >> (8 * i)));
    l.head += head;
    lengthWords_.push_back(static_cast<std::size_t>(size));
    size += 4 + record;
    fileSizes_.push_back(static_cast<std::int32_t>(l.contentSize));
    layout_.push_back(std::move(l));
  }
  size_ = static_cast<std::size_t>(size);
  record_ = 0;
  part_ = 0;
  offset_ = 0;
  return true;
}

bool RecordStream::readContent(const InputFile& file, std::size_t count, std::string& out, std::string* error) {
  const std::size_t at = out.size();
  if (file.path.empty()) {
    out.append(file.bytes, static_cast<std::size_t>(offset_), count);
  } else {
    if (!file_ && offset_ == 0) {
      file_ = openHostFile(file.path, "rb");
      if (!file_) return fail(error, file.path + ": cannot open");
    }
    out.resize(at + count);
    if (std::fread(&out[at], 1, count, file_) != count)
      return fail(error, file.path + ": " + (std::ferror(file_) ? "cannot read" : "became shorter while packing"));
  }
  // ArchiveChecksum over the content, which arrives in pieces of any size:
  // whole little-endian words, counted from the file's first byte.
  const auto* p = reinterpret_cast<const std::uint8_t*>(out.data() + at);
  std::size_t n = count;
  // Bytes left from the previous piece are completed first. With pieces of 6 and 5 bytes, the
  // first adds one word and leaves 2 bytes pending; the second spends 2 to finish that word and
  // leaves 3.
  while (n > 0 && pendingCount_ > 0 && pendingCount_ < 4) {
    pending_[pendingCount_++] = *p++;
    --n;
    if (pendingCount_ == 4) {
      sum_ += le32(pending_);
      pendingCount_ = 0;
    }
  }
  for (; n >= 4; n -= 4, p += 4) sum_ += le32(p);
  while (n > 0) {
    pending_[pendingCount_++] = *p++;
    --n;
  }
  return true;
}

bool RecordStream::read(std::size_t count, std::string& out, std::string* error) {
  while (count > 0 && record_ < layout_.size()) {
    Layout& l = layout_[record_];
    const InputFile& file = (*files_)[record_];
    if (part_ == 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, l.head.size() - offset_));
      out.append(l.head, static_cast<std::size_t>(offset_), n);
      offset_ += n;
      count -= n;
      if (offset_ == l.head.size()) {
        part_ = 1;
        offset_ = 0;
        sum_ = ChecksumSeed;
        pendingCount_ = 0;
      }
      continue;
    }
    if (part_ == 1) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, l.contentSize - offset_));
      if (n > 0 && !readContent(file, n, out, error)) return false;
      offset_ += n;
      count -= n;
      // Also reached with n of 0, so an empty file moves on to its tail without a call to
      // readContent.
      if (offset_ == l.contentSize) {
        if (file_) {
          // The layout was made from the size seen before; more bytes now
          // would be left out silently.
          const bool longer = std::fgetc(file_) != EOF;
          closeFile();
          if (longer) return fail(error, file.path + ": became longer while packing");
        }
        // The last one to three bytes are added singly and sign-extended: 0xFF adds 0xFFFFFFFF,
        // which takes 1 off once the sum is cut to 32 bits.
        for (int i = 0; i < pendingCount_; ++i) sum_ += static_cast<std::uint32_t>(static_cast<std::int8_t>(pending_[i]));
        const std::uint32_t checksum = l.contentSize == 0 ? ChecksumSeed
                                                          : static_cast<std::uint32_t>(sum_ + l.contentSize);
        // The checksum has to be the first four bytes of what encodeRecordTail gives, for those
        // are overwritten here.
        for (int i = 0; i < 4; ++i) l.tail[i] = static_cast<char>(checksum >> (8 * i));
        part_ = 2;
        offset_ = 0;
      }
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, l.tail.size() - offset_));
    out.append(l.tail, static_cast<std::size_t>(offset_), n);
    offset_ += n;
    count -= n;
    if (offset_ == l.tail.size()) {
      // Swapping with an empty string gives the memory back, which clear() need not do; the stream
      // can therefore be read only once per layOut.
      std::string().swap(l.head);
      std::string().swap(l.tail);
      ++record_;
      part_ = 0;
      offset_ = 0;
    }
  }
  // Stopping exactly at the end succeeds; asking for more fails, with the bytes that were left
  // already in out.
  return count == 0 || fail(error, "record stream read past its end");
}

}  // namespace builder
