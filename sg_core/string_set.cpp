/*
 * Strings sit in an open-addressed table probed linearly, with a parallel array marking which
 * slots are taken. Lookup, insertion and removal all go through slotOf, which needs a non-empty
 * table with a free slot; insert grows the table first, while count and erase stop early when the
 * set is empty.
 */
#include "sg_core/string_set.h"

#include <cstdint>
#include <utility>

namespace {

std::size_t hashOf(const std::string& text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

StringSet::StringSet(std::initializer_list<std::string> items) {
  for (const std::string& item : items) insert(item);
}

std::size_t StringSet::slotOf(const std::string& item) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hashOf(item) & mask;
  while (used_[i] && slots_[i] != item) i = (i + 1) & mask;
  return i;
}

void StringSet::grow() {
  std::vector<std::string> oldSlots;
  std::vector<char> oldUsed;
  oldSlots.swap(slots_);
  oldUsed.swap(used_);
  const std::size_t capacity = oldSlots.empty() ? 16 : oldSlots.size() * 2;
  slots_.resize(capacity);
  used_.resize(capacity);
  for (std::size_t i = 0; i < oldSlots.size(); ++i) {
    if (!oldUsed[i]) continue;
    // Slots depend on the mask, so each entry is placed afresh in the larger table.
    const std::size_t slot = slotOf(oldSlots[i]);
    slots_[slot] = std::move(oldSlots[i]);
    used_[slot] = 1;
  }
}

bool StringSet::insert(std::string item) {
  // With 16 slots the eighth entry still fits (16 > 16 is false); the ninth doubles the table to
  // 32.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::size_t slot = slotOf(item);
  if (used_[slot]) return false;
  slots_[slot] = std::move(item);
  used_[slot] = 1;
  ++count_;
  return true;
}

std::size_t StringSet::count(const std::string& item) const {
  return count_ != 0 && used_[slotOf(item)] ? 1 : 0;
}

void StringSet::erase(const std::string& item) {
  if (count_ == 0) return;
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = slotOf(item);
  if (!used_[hole]) return;
  // The entries after it in its run move back into the hole where their own
  // slot allows, so that no later lookup stops at a gap before its entry.
  for (std::size_t next = (hole + 1) & mask; used_[next]; next = (next + 1) & mask) {
    const std::size_t home = hashOf(slots_[next]) & mask;
    // An entry moves only if its home is not past the hole. With 16 slots, hole 15 and next 1,
    // home 14 moves (3 >= 2), home 0 stays (1 < 2).
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = std::move(slots_[next]);
      hole = next;
    }
  }
  slots_[hole].clear();
  used_[hole] = 0;
  --count_;
}

void StringSet::clear() {
  slots_.clear();
  used_.clear();
  count_ = 0;
}
