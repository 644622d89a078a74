#include "archive/record_assembler.h"

#include <algorithm>
#include <cstring>
#include <utility>

void RecordAssembler::append(std::string content) {
  if (content.empty()) return;
  const std::int64_t size = static_cast<std::int64_t>(content.size());
  toCome_ = toCome_ > size ? toCome_ - size : 0;
  queued_ += size;
  // Behind a length word that can never be satisfied nothing is ever read
  // again; only the fact that bytes are left over still counts.
  if (stuck_) return;
  contents_.push_back(std::move(content));
  advance();
}

void RecordAssembler::dropFront() {
  contents_[front_] = std::string();  // its memory goes now
  ++front_;
  offset_ = 0;
  // The used slots go when all are used, or once they are the larger part,
  // so that a stream whose queue never runs dry does not pile them up.
  if (noContent()) {
    contents_.clear();
    front_ = 0;
  } else if (front_ >= 16 && front_ * 2 >= contents_.size()) {
    contents_.erase(contents_.begin(), contents_.begin() + static_cast<std::ptrdiff_t>(front_));
    front_ = 0;
  }
}

bool RecordAssembler::beginRecord() {
  if (stuck_) return false;
  if (!noContent() && offset_ == contents_[front_].size()) dropFront();
  if (noContent()) return false;
  const std::string& front = contents_[front_];
  if (front.size() - offset_ < 4) {
    stuck_ = true;
    return false;
  }
  std::uint32_t word;
  std::memcpy(&word, front.data() + offset_, 4);
  const std::int32_t length = static_cast<std::int32_t>(word);
  if (length < 0 || 4 + static_cast<std::int64_t>(length) > queued_ + toCome_) {
    stuck_ = true;
    return false;
  }
  offset_ += 4;
  queued_ -= 4;
  length_ = static_cast<std::size_t>(length);
  inPlace_ = front.size() - offset_ >= length_;
  if (!inPlace_) record_.allocate(length_);
  filled_ = 0;
  filling_ = true;
  return true;
}

void RecordAssembler::advance() {
  if (!filling_ && !beginRecord()) return;
  if (inPlace_) return;
  while (filled_ < record_.size() && !noContent()) {
    const std::string& content = contents_[front_];
    const std::size_t piece = std::min(record_.size() - filled_, content.size() - offset_);
    std::memcpy(record_.data() + filled_, content.data() + offset_, piece);
    filled_ += piece;
    offset_ += piece;
    queued_ -= static_cast<std::int64_t>(piece);
    // A used-up content goes at once, so that its memory is not held while
    // the rest of the record arrives or the record is processed.
    if (offset_ == content.size()) dropFront();
  }
}

bool RecordAssembler::takeRecord(RecordBytes* record) {
  advance();
  if (!filling_) return false;
  if (inPlace_) {
    // The content stays until the next record is begun, which is after the
    // caller is done with this one.
    record->joined_.release();
    record->data_ = reinterpret_cast<const std::uint8_t*>(contents_[front_].data()) + offset_;
    record->size_ = length_;
    offset_ += length_;
    queued_ -= static_cast<std::int64_t>(length_);
    inPlace_ = false;
  } else {
    if (filled_ < record_.size()) return false;
    record->joined_ = std::move(record_);
    record->data_ = record->joined_.data();
    record->size_ = record->joined_.size();
    filled_ = 0;
  }
  filling_ = false;
  return true;
}
