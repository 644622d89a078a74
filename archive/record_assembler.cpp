#include "archive/record_assembler.h"

#include <algorithm>
#include <cstring>
#include <utility>

void RecordAssembler::append(std::string content) {
  if (content.empty()) return;
  contents_.push_back(std::move(content));
}

std::int64_t RecordAssembler::queuedBytes() const {
  std::int64_t total = 0;
  for (const std::string& content : contents_) total += static_cast<std::int64_t>(content.size());
  return total - static_cast<std::int64_t>(offset_);
}

bool RecordAssembler::hasUnread() const { return queuedBytes() > 0; }

bool RecordAssembler::takeRecord(std::string* record) {
  if (!contents_.empty() && offset_ == contents_.front().size()) {
    contents_.pop_front();
    offset_ = 0;
  }
  if (contents_.empty()) return false;
  const std::string& front = contents_.front();
  if (front.size() - offset_ < 4) return false;
  std::uint32_t word;
  std::memcpy(&word, front.data() + offset_, 4);
  const std::int32_t length = static_cast<std::int32_t>(word);
  if (length < 0 || queuedBytes() < 4 + static_cast<std::int64_t>(length)) return false;

  offset_ += 4;
  record->clear();
  record->reserve(static_cast<std::size_t>(length));
  std::size_t missing = static_cast<std::size_t>(length);
  while (missing > 0) {
    const std::string& content = contents_.front();
    const std::size_t piece = std::min(missing, content.size() - offset_);
    record->append(content, offset_, piece);
    offset_ += piece;
    missing -= piece;
    if (offset_ == content.size() && missing > 0) {
      contents_.pop_front();
      offset_ = 0;
    }
  }
  // A content whose last byte was just read goes now, so that its memory
  // is not held while the record is processed.
  if (offset_ == contents_.front().size()) {
    contents_.pop_front();
    offset_ = 0;
  }
  return true;
}
