#include "builder/match_finder.h"

#include <cstdlib>
#include <cstring>
#include <new>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace builder {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;
constexpr std::uint32_t kMinLength = 4;
constexpr std::uint32_t kMinDistance = 4;
constexpr std::size_t kLongKey = 16;
// Once the chains gave a match this long, the long-prefix table is not
// asked: it seldom has a longer one, and its lookups miss the caches.
constexpr std::uint32_t kLongEnough = 32;

std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

int bitsFor(std::size_t size, int low, int high) {
  int bits = low;
  while (bits < high && (std::size_t{1} << bits) < size) ++bits;
  return bits;
}

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

PositionTable::PositionTable(std::size_t count) {
  std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes == 0) bytes = sizeof(std::uint32_t);
  const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  // The aligned operator new: mingw's C library has no aligned_alloc.
  void* p = ::operator new(rounded, std::align_val_t(kLargePage));
#if defined(MADV_HUGEPAGE)
  madvise(p, rounded, MADV_HUGEPAGE);
#endif
  slots_ = static_cast<std::uint32_t*>(p);
  std::memset(slots_, 0xFF, bytes);  // every slot kNone
}

PositionTable::~PositionTable() { ::operator delete(slots_, std::align_val_t(kLargePage)); }

MatchFinder::MatchFinder(const std::uint8_t* data, std::size_t size, MatchFinderParams params)
    : data_(data),
      size_(size),
      params_(params),
      hashBits_(bitsFor(size, 10, params.maxHashBits)),
      longBits_(bitsFor(size / 4, 8, params.maxHashBits - 2)),
      head_(std::size_t{1} << hashBits_),
      prev_(size),
      longTable_((std::size_t{1} << longBits_) * kLongWays) {}

std::uint32_t MatchFinder::hash4(std::size_t pos) const {
  return (load32(data_ + pos) * 2654435761u) >> (32 - hashBits_);
}

std::uint32_t MatchFinder::hash16(std::size_t pos) const {
  const std::uint64_t a = load64(data_ + pos) * 0x9E3779B185EBCA87ull;
  const std::uint64_t b = load64(data_ + pos + 8) * 0xC2B2AE3D27D4EB4Full;
  const std::uint64_t h = (a ^ (b >> 29) ^ (b << 7)) * 0x165667B19E3779F9ull;
  return static_cast<std::uint32_t>(h >> (64 - longBits_));
}

std::uint32_t MatchFinder::commonLength(std::size_t a, std::size_t b, std::uint32_t limit) const {
  std::uint32_t n = 0;
  while (n + 8 <= limit) {
    const std::uint64_t x = load64(data_ + a + n) ^ load64(data_ + b + n);
    if (x != 0) return n + static_cast<std::uint32_t>(__builtin_ctzll(x) >> 3);
    n += 8;
  }
  while (n < limit && data_[a + n] == data_[b + n]) ++n;
  return n;
}

void MatchFinder::insert(std::size_t pos) {
  if (pos + kMinLength > size_) return;
  const std::uint32_t h = hash4(pos);
  prev_[pos] = head_[h];
  head_[h] = static_cast<std::uint32_t>(pos);
  if (pos + kLongKey <= size_) {
    std::uint32_t* slot = &longTable_[static_cast<std::size_t>(hash16(pos)) * kLongWays];
    for (int i = kLongWays - 1; i > 0; --i) slot[i] = slot[i - 1];
    slot[0] = static_cast<std::uint32_t>(pos);
  }
}

void MatchFinder::prefetchBuckets(std::size_t pos) const {
  if (pos + kLongKey > size_) return;
  __builtin_prefetch(&head_[hash4(pos)], 1);
  __builtin_prefetch(&longTable_[static_cast<std::size_t>(hash16(pos)) * kLongWays], 1);
}

void MatchFinder::skipTo(std::size_t pos) {
  if (pos > size_) pos = size_;
  // Every insert touches two random buckets of tables far bigger than the
  // caches; asking for the buckets a few positions ahead overlaps the misses.
  constexpr std::size_t kAhead = 16;
  while (nextInsert_ < pos) {
    if (nextInsert_ + kAhead < pos) prefetchBuckets(nextInsert_ + kAhead);
    insert(nextInsert_++);
  }
}

void MatchFinder::find(std::size_t pos, std::uint32_t maxLength, std::vector<Match>& out) {
  out.clear();
  skipTo(pos);
  const std::size_t remaining = size_ - pos;
  if (maxLength > remaining) maxLength = static_cast<std::uint32_t>(remaining);
  if (maxLength < kMinLength) {
    if (nextInsert_ == pos) insert(nextInsert_++);
    return;
  }

  // The parse searches position after position: fetch the buckets of a
  // later search now, and the first chain entry of a nearer one whose head
  // bucket was fetched earlier, so their misses overlap this search.
  prefetchBuckets(pos + 8);
  if (pos + 4 + kMinLength <= size_) {
    const std::uint32_t next = head_[hash4(pos + 4)];
    if (next != kNone) {
      __builtin_prefetch(&prev_[next]);
      __builtin_prefetch(data_ + next);
    }
  }

  std::uint32_t best = kMinLength - 1;
  auto consider = [&](std::size_t cand, std::uint32_t maxLen) {
    const std::size_t distance = pos - cand;
    if (distance < kMinDistance) return;
    std::uint32_t limit = maxLen;
    if (distance < limit) limit = static_cast<std::uint32_t>(distance);
    if (limit <= best) return;
    // Cheap reject: the byte that would make this candidate the best.
    if (data_[cand + best] != data_[pos + best]) return;
    const std::uint32_t length = commonLength(cand, pos, limit);
    if (length > best) {
      best = length;
      // A longer match at a nearer distance makes shorter, farther ones
      // useless: every length they offer is cheaper at the new distance.
      while (!out.empty() && out.back().distance >= distance) out.pop_back();
      out.push_back(Match{length, static_cast<std::uint32_t>(distance)});
    }
  };

  std::uint32_t cand = head_[hash4(pos)];
  for (int depth = params_.chainDepth; cand != kNone && depth > 0; --depth) {
    // The next link and the candidate's bytes are independent loads.
    __builtin_prefetch(&prev_[cand]);
    consider(cand, maxLength);
    if (best >= params_.nice || best >= maxLength) break;
    cand = prev_[cand];
  }
  if (best < kLongEnough && best < params_.nice && best < maxLength && pos + kLongKey <= size_) {
    const std::uint32_t* slot = &longTable_[static_cast<std::size_t>(hash16(pos)) * kLongWays];
    for (int i = 0; i < kLongWays && slot[i] != kNone; ++i) __builtin_prefetch(data_ + slot[i] + best);
    for (int i = 0; i < kLongWays && slot[i] != kNone; ++i) consider(slot[i], maxLength);
  }
  // Periodic data: a candidate usable only up to its own distance means the
  // bytes repeat with a period dividing it, so the same bytes stand again at
  // twice, four times ... that distance, where longer copies fit. These are
  // followed past `maxLength`: doubling reaches long copies in few steps.
  const std::uint32_t whole =
      remaining > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<std::uint32_t>(remaining);
  if (!out.empty() && out.back().distance < whole) {
    std::size_t period = out.back().distance;
    if (commonLength(pos - period, pos, static_cast<std::uint32_t>(period)) == period) {
      for (period *= 2; period <= pos && period <= whole; period *= 2) {
        consider(pos - period, whole);
        if (best < period) break;
      }
    }
  }
  insert(nextInsert_++);
}

}  // namespace builder
