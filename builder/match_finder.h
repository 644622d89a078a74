// Match finder for the packed-block encoder: two hash chains reaching back
// across the whole block, one linking positions with equal 4-byte prefixes
// (followed a few links: the near short matches) and one linking equal
// 8-byte prefixes (followed further: matches worth a long distance).
//
// The chains are built once per block (MatchIndex) and then only read: a
// link at position p names the previous position with the same prefix,
// which does not depend on where a search started. Any number of searches
// (the parallel pieces of one block) share one index, and each finds exactly
// what a single pass over the block would have found. Links are checked
// when the index is built, so a search never follows a hash collision: each
// candidate it looks at costs a cache miss, and each is a real repeat.
//
// Because the decoder never copies overlapping ranges, a candidate at
// distance d can only be used for min(common length, d) bytes; the finder
// measures lengths that way and never reports distances below 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace builder {

struct Match {
  std::uint32_t length;
  std::uint32_t distance;
};

struct MatchFinderParams {
  int shortDepth;        // 4-byte chain candidates examined per position
  int longDepth;         // 8-byte chain candidates examined per position
  std::uint32_t nice;    // stop searching once a match this long is found
};

// Table memory handed back by indexes that are done, for the next ones. A
// fresh block costs the kernel a page clearing per byte before the first
// write, about as much as a tenth of the packing; a block taken again does
// not. The store holds no more than was in use at once, and frees it all
// when it goes. Safe to share between threads.
class TableStore {
 public:
  TableStore() = default;
  ~TableStore();
  TableStore(const TableStore&) = delete;
  TableStore& operator=(const TableStore&) = delete;

  // A block of at least `bytes` (the smallest spare one that fits, else a
  // new one); its size in *capacity.
  void* take(std::size_t bytes, std::size_t* capacity);
  void give(void* block, std::size_t capacity);

 private:
  struct Block {
    void* memory;
    std::size_t capacity;
  };
  std::mutex mutex_;
  std::vector<Block> spare_;
};

// A table of positions. The tables are far bigger than the caches and are
// read at random, so where the system allows they sit on large pages: with
// small ones nearly every lookup also misses the address translation cache.
class PositionTable {
 public:
  // `count` slots; the first `filled` of them kNone, the rest unset. With
  // a store the memory comes from it and goes back to it.
  PositionTable(std::size_t count, std::size_t filled, TableStore* store = nullptr);
  ~PositionTable();
  PositionTable(const PositionTable&) = delete;
  PositionTable& operator=(const PositionTable&) = delete;

  std::uint32_t& operator[](std::size_t i) { return slots_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return slots_[i]; }
  const std::uint32_t* data() const { return slots_; }

 private:
  std::uint32_t* slots_;
  std::size_t capacity_;  // bytes
  TableStore* store_;
};

// The chains of one block: 8 bytes per block byte. A position's two links
// sit side by side: a search that follows the long chain mostly lands on
// candidates the short chain has just visited, whose line is then cached.
class MatchIndex {
 public:
  // Built on up to `threads` threads; the result does not depend on them.
  // Its tables (and the ones it is built with) come from `store` if given.
  MatchIndex(const std::uint8_t* data, std::size_t size, int threads = 2, TableStore* store = nullptr);
  MatchIndex(const MatchIndex&) = delete;
  MatchIndex& operator=(const MatchIndex&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The previous position with the same 4-byte (8-byte) prefix, or
  // kNoPosition.
  std::uint32_t shortLink(std::size_t pos) const { return links_[2 * pos]; }
  std::uint32_t longLink(std::size_t pos) const { return links_[2 * pos + 1]; }
  // Both links of `pos`, for prefetching.
  const std::uint32_t* linksAt(std::size_t pos) const { return links_.data() + 2 * pos; }

  static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
  // Memory the index of a block of `size` bytes keeps.
  static std::size_t bytesFor(std::size_t size) { return 2 * sizeof(std::uint32_t) * size; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  PositionTable links_;  // short, long, short, long, ...
};

// Searches one index for matches that end at or before `end` (the end of
// the piece being packed); cheap to create, one per thread.
class MatchFinder {
 public:
  MatchFinder(const MatchIndex& index, MatchFinderParams params, std::size_t end);

  // Fills `out` with the matches at `pos`: lengths strictly increasing, each
  // with the smallest distance seen for a match at least that long. Lengths
  // are capped at `maxLength`.
  // Searches are fastest in increasing position order (the parse's own),
  // where each one fetches the candidates of the next few ahead of time.
  void find(std::size_t pos, std::uint32_t maxLength, std::vector<Match>& out);

 private:
  std::uint32_t commonLength(std::size_t a, std::size_t b, std::uint32_t limit) const;
  void fetchAhead(std::size_t pos);

  // The look-ahead: for each of the next positions, the last candidate of
  // each chain whose links and bytes have been asked for.
  static constexpr std::size_t kLead = 8;
  static constexpr std::size_t kStride = 2;
  struct Cursor {
    std::size_t pos;
    std::uint32_t shortCand;
    std::uint32_t longCand;
  };

  const MatchIndex& index_;
  const std::uint8_t* data_;
  const std::uint32_t* links_;
  std::size_t size_;  // the search's end
  MatchFinderParams params_;
  Cursor ahead_[kLead];
};

}  // namespace builder
