// Match finder for the packed-block encoder: hash chains over 4-byte
// prefixes, reaching back across the whole block, plus a small table keyed
// by 16-byte prefixes that remembers the latest few positions of long
// strings, so repeats far behind many short look-alikes are still found.
//
// Because the decoder never copies overlapping ranges, a candidate at
// distance d can only be used for min(common length, d) bytes; the finder
// measures lengths that way and never reports distances below 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace builder {

struct Match {
  std::uint32_t length;
  std::uint32_t distance;
};

struct MatchFinderParams {
  int chainDepth;        // chain candidates examined per position
  std::uint32_t nice;    // stop searching once a match this long is found
  int maxHashBits;       // size limit of the hash tables: smaller ones stay in cache
};

// A table of positions, all kNone to start with. The tables are far bigger
// than the caches and are read at random, so where the system allows they
// sit on large pages: with small ones nearly every lookup also misses the
// address translation cache.
class PositionTable {
 public:
  explicit PositionTable(std::size_t count);
  ~PositionTable();
  PositionTable(const PositionTable&) = delete;
  PositionTable& operator=(const PositionTable&) = delete;

  std::uint32_t& operator[](std::size_t i) { return slots_[i]; }
  const std::uint32_t& operator[](std::size_t i) const { return slots_[i]; }

 private:
  std::uint32_t* slots_;
};

class MatchFinder {
 public:
  MatchFinder(const std::uint8_t* data, std::size_t size, MatchFinderParams params);

  // Fills `out` with the matches at `pos`: lengths strictly increasing, each
  // with the smallest distance seen for a match at least that long. Lengths
  // are capped at `maxLength`. Positions before `pos` that were not searched
  // are indexed first; `pos` itself is indexed afterwards.
  void find(std::size_t pos, std::uint32_t maxLength, std::vector<Match>& out);

  // Indexes every position below `pos` not indexed yet.
  void skipTo(std::size_t pos);

 private:
  void insert(std::size_t pos);
  void prefetchBuckets(std::size_t pos) const;
  std::uint32_t hash4(std::size_t pos) const;
  std::uint32_t hash16(std::size_t pos) const;
  std::uint32_t commonLength(std::size_t a, std::size_t b, std::uint32_t limit) const;

  static constexpr int kLongWays = 4;

  const std::uint8_t* data_;
  std::size_t size_;
  MatchFinderParams params_;
  int hashBits_;
  int longBits_;
  PositionTable head_;
  PositionTable prev_;
  PositionTable longTable_;  // kLongWays slots per bucket, newest first
  std::size_t nextInsert_ = 0;
};

}  // namespace builder
