#include "builder/match_finder.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace builder {

namespace {

constexpr std::uint32_t kNone = MatchIndex::kNoPosition;
constexpr std::uint32_t kMinLength = 4;
constexpr std::uint32_t kMinDistance = 4;
constexpr std::size_t kLongKey = 8;
// Hash table size limit while the chains are built: large enough that few
// prefixes collide (a collision cuts a chain, since links are checked),
// small enough to stay near the caches.
constexpr int kMaxHashBits = 23;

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

// A prefix's bucket in the table the chains are built with, and a check
// word that tells prefixes sharing the bucket apart.
struct PrefixKey {
  std::uint32_t bucket;
  std::uint32_t check;
};

// The keys are types, not functions, so that buildChains gets its own copy
// for each with the key computed inline: called through a pointer, the key
// cost a tenth of the index building.
// 4-byte prefixes: the check is the prefix itself.
struct Key4 {
  PrefixKey operator()(const std::uint8_t* p, int bits) const {
    const std::uint32_t v = load32(p);
    return {(v * 2654435761u) >> (32 - bits), v};
  }
};

// 8-byte prefixes: the check folds the prefix to 32 bits; two prefixes that
// share both the bucket and the check are rare, and harmless, since a
// search measures every candidate it follows.
struct Key8 {
  PrefixKey operator()(const std::uint8_t* p, int bits) const {
    const std::uint64_t v = load64(p);
    const std::uint64_t a = v * 0x9E3779B185EBCA87ull;
    return {static_cast<std::uint32_t>((a ^ (a >> 29)) * 0x165667B19E3779F9ull >> (64 - bits)),
            static_cast<std::uint32_t>(v ^ (v >> 32))};
  }
};

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Links every position of [0, size) whose `length`-byte prefix lies inside
// the block to the previous one with the same prefix; the rest get kNone.
// The table keeps each bucket's latest position beside its check word, so
// a link to a different prefix (a hash collision) is dropped here, once,
// without reading the bytes it names, instead of being followed by every
// search that reaches it.
//
// `parts` threads share the work by bucket, each linking the positions
// whose bucket is its own: every chain is still built by one thread in
// position order, so the links are the same whatever the thread count.
// `links` points at the chain's first slot; a position's slot is every
// second one (the other chain's slots lie between).
template <typename Key>
void buildChains(const std::uint8_t* data, std::size_t size, std::size_t length, Key key, int parts,
                 std::uint32_t* links, TableStore* store) {
  const int bits = bitsFor(size, 10, kMaxHashBits);
  const std::size_t slots = std::size_t{2} << bits;
  PositionTable head(slots, slots, store);  // position, check word
  const std::size_t last = size >= length ? size - length + 1 : 0;
  for (std::size_t pos = last; pos < size; ++pos) links[2 * pos] = kNone;
  // `parts` is a power of two: a bucket's part is then a mask, where a
  // division per position cost as much as the rest of the loop.
  const std::uint32_t partMask = static_cast<std::uint32_t>(parts) - 1;
  auto link = [&](std::uint32_t part) {
    // Each position touches one random bucket of a table bigger than the
    // caches: asking for the bucket a few positions ahead overlaps the
    // misses. The keys of those positions wait in a ring meanwhile.
    constexpr std::size_t kAhead = 16;
    PrefixKey ahead[kAhead];
    for (std::size_t pos = 0; pos < kAhead && pos < last; ++pos) ahead[pos] = key(data + pos, bits);
    for (std::size_t pos = 0; pos < last; ++pos) {
      const PrefixKey k = ahead[pos % kAhead];
      if (pos + kAhead < last) {
        const PrefixKey next = key(data + pos + kAhead, bits);
        ahead[pos % kAhead] = next;
        if ((next.bucket & partMask) == part) __builtin_prefetch(&head[std::size_t{2} * next.bucket], 1);
      }
      if ((k.bucket & partMask) != part) continue;
      std::uint32_t* slot = &head[std::size_t{2} * k.bucket];
      links[2 * pos] = slot[1] == k.check ? slot[0] : kNone;
      slot[0] = static_cast<std::uint32_t>(pos);
      slot[1] = k.check;
    }
  };
  std::vector<std::thread> helpers;
  for (int part = 1; part < parts; ++part) helpers.emplace_back(link, static_cast<std::uint32_t>(part));
  link(0);
  for (std::thread& helper : helpers) helper.join();
}

void* newLargePageBlock(std::size_t bytes, std::size_t* capacity) {
  if (bytes == 0) bytes = sizeof(std::uint32_t);
  const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  // The aligned operator new: mingw's C library has no aligned_alloc.
  void* p = ::operator new(rounded, std::align_val_t(kLargePage));
#if defined(MADV_HUGEPAGE)
  madvise(p, rounded, MADV_HUGEPAGE);
#endif
  *capacity = rounded;
  return p;
}

void deleteLargePageBlock(void* block) { ::operator delete(block, std::align_val_t(kLargePage)); }

}  // namespace

TableStore::~TableStore() {
  for (const Block& b : spare_) deleteLargePageBlock(b.memory);
}

void* TableStore::take(std::size_t bytes, std::size_t* capacity) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t pick = spare_.size();
    for (std::size_t i = 0; i < spare_.size(); ++i)
      if (spare_[i].capacity >= bytes && (pick == spare_.size() || spare_[i].capacity < spare_[pick].capacity))
        pick = i;
    if (pick < spare_.size()) {
      const Block b = spare_[pick];
      spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(pick));
      *capacity = b.capacity;
      return b.memory;
    }
  }
  return newLargePageBlock(bytes, capacity);
}

void TableStore::give(void* block, std::size_t capacity) {
  std::lock_guard<std::mutex> lock(mutex_);
  spare_.push_back(Block{block, capacity});
}

PositionTable::PositionTable(std::size_t count, std::size_t filled, TableStore* store) : store_(store) {
  const std::size_t bytes = count * sizeof(std::uint32_t);
  void* p = store ? store->take(bytes, &capacity_) : newLargePageBlock(bytes, &capacity_);
  slots_ = static_cast<std::uint32_t*>(p);
  std::memset(slots_, 0xFF, filled * sizeof(std::uint32_t));  // kNone
}

PositionTable::~PositionTable() {
  if (store_) {
    store_->give(slots_, capacity_);
  } else {
    deleteLargePageBlock(slots_);
  }
}

MatchIndex::MatchIndex(const std::uint8_t* data, std::size_t size, int threads, TableStore* store)
    : data_(data), size_(size), links_(2 * size, 0, store) {
  // The first pieces of a block wait for its index: a large block builds
  // its two chains side by side, each on half the threads.
  if (size < (std::size_t{1} << 20) || threads < 2) {
    buildChains(data, size, kMinLength, Key4(), 1, &links_[0], store);
    buildChains(data, size, kLongKey, Key8(), 1, &links_[1], store);
    return;
  }
  int parts = 1;
  while (parts * 4 <= threads) parts *= 2;
  std::thread other([&] { buildChains(data, size, kLongKey, Key8(), parts, &links_[1], store); });
  buildChains(data, size, kMinLength, Key4(), parts, &links_[0], store);
  other.join();
}

MatchFinder::MatchFinder(const MatchIndex& index, MatchFinderParams params, std::size_t end)
    : index_(index),
      data_(index.data()),
      links_(index.linksAt(0)),
      size_(end < index.size() ? end : index.size()),
      params_(params) {
  for (Cursor& c : ahead_) c = Cursor{~std::size_t{0}, kNone, kNone};
}

// A chain is walked one dependent miss after another. Walking the chains
// of the next positions a step per search, a few searches ahead, turns
// those misses into fetches that overlap each other and the search at
// hand: when the parse reaches a position, its first candidates are
// cached. The walk starts kLead positions ahead and steps every second
// search, so each step's line has had two searches' time to arrive.
void MatchFinder::fetchAhead(std::size_t pos) {
  const std::uint32_t* links = links_;
  const std::uint8_t* data = data_;
  // Moves a cursor to the next candidate of its chain (0 short, 1 long)
  // and asks for that one's links and bytes.
  auto step = [&](std::uint32_t& cand, int chain) {
    if (cand == kNone) return;
    cand = links[2 * std::size_t{cand} + chain];
    if (cand == kNone) return;
    __builtin_prefetch(links + 2 * std::size_t{cand});
    __builtin_prefetch(data + cand);
  };
  const std::size_t start = pos + kLead;
  if (start + kLongKey <= size_) {
    Cursor& c = ahead_[start % kLead];
    c.pos = start;
    c.shortCand = static_cast<std::uint32_t>(start);
    c.longCand = static_cast<std::uint32_t>(start);
    step(c.shortCand, 0);
    step(c.longCand, 1);
  }
  for (std::size_t lag = kLead - kStride; lag > 0; lag -= kStride) {
    Cursor& c = ahead_[(pos + lag) % kLead];
    if (c.pos != pos + lag) continue;
    step(c.shortCand, 0);
    step(c.longCand, 1);
  }
}

std::uint32_t MatchFinder::commonLength(std::size_t a, std::size_t b, std::uint32_t limit) const {
  // a < b. Words are compared as long as a whole one lies inside the block,
  // even past `limit`: the result is cut to it, and a byte loop for the
  // last few bytes, with its unpredictable exit, is rarely needed.
  const std::size_t whole = index_.size();
  std::uint32_t n = 0;
  while (n < limit && b + n + 8 <= whole) {
    const std::uint64_t x = load64(data_ + a + n) ^ load64(data_ + b + n);
    if (x != 0) {
      n += static_cast<std::uint32_t>(__builtin_ctzll(x) >> 3);
      return n < limit ? n : limit;
    }
    n += 8;
  }
  if (n >= limit) return limit;
  while (n < limit && data_[a + n] == data_[b + n]) ++n;
  return n;
}

void MatchFinder::find(std::size_t pos, std::uint32_t maxLength, std::vector<Match>& out) {
  out.clear();
  const std::size_t remaining = size_ - pos;
  if (maxLength > remaining) maxLength = static_cast<std::uint32_t>(remaining);
  if (maxLength < kMinLength) return;

  fetchAhead(pos);

  const std::uint32_t* links = links_;
  const std::uint8_t* data = data_;
  std::uint32_t best = kMinLength - 1;
  auto consider = [&](std::size_t cand, std::uint32_t maxLen) {
    const std::size_t distance = pos - cand;
    if (distance < kMinDistance) return;
    std::uint32_t limit = maxLen;
    if (distance < limit) limit = static_cast<std::uint32_t>(distance);
    if (limit <= best) return;
    // Cheap reject: the byte that would make this candidate the best.
    if (data[cand + best] != data[pos + best]) return;
    const std::uint32_t length = commonLength(cand, pos, limit);
    if (length > best) {
      best = length;
      // A longer match at a nearer distance makes shorter, farther ones
      // useless: every length they offer is cheaper at the new distance.
      while (!out.empty() && out.back().distance >= distance) out.pop_back();
      out.push_back(Match{length, static_cast<std::uint32_t>(distance)});
    }
  };

  std::uint32_t cand = index_.shortLink(pos);
  for (int depth = params_.shortDepth; cand != kNone && depth > 0; --depth) {
    // The next link and the candidate's bytes are independent loads.
    __builtin_prefetch(links + 2 * std::size_t{cand});
    consider(cand, maxLength);
    if (best >= params_.nice || best >= maxLength) break;
    cand = links[2 * std::size_t{cand}];
  }
  if (best < params_.nice && best < maxLength && pos + kLongKey <= index_.size()) {
    cand = index_.longLink(pos);
    for (int depth = params_.longDepth; cand != kNone && depth > 0; --depth) {
      __builtin_prefetch(links + 2 * std::size_t{cand});
      consider(cand, maxLength);
      if (best >= params_.nice || best >= maxLength) break;
      cand = links[2 * std::size_t{cand} + 1];
    }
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
}

}  // namespace builder
