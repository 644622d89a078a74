// Match finder for the packed-block encoder: hash chains over 4-byte
// prefixes, reaching back across the whole block, plus chains keyed by
// 16-byte prefixes whose first few links are followed, so repeats far behind
// many short look-alikes are still found.
//
// The chains are built once per block (MatchIndex) and then only read: a
// link at position p names the previous position whose prefix hashes alike,
// which does not depend on where a search started. Any number of searches
// (the parallel pieces of one block) share one index, and each finds exactly
// what a single pass over the block would have found.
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
};

// A table of positions. The tables are far bigger than the caches and are
// read at random, so where the system allows they sit on large pages: with
// small ones nearly every lookup also misses the address translation cache.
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

// The chains of one block: 8 bytes per block byte, built in one pass.
class MatchIndex {
 public:
  MatchIndex(const std::uint8_t* data, std::size_t size);
  MatchIndex(const MatchIndex&) = delete;
  MatchIndex& operator=(const MatchIndex&) = delete;

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // The previous position with a 4-byte (16-byte) prefix hashing alike, or
  // kNoPosition.
  std::uint32_t shortLink(std::size_t pos) const { return short_[pos]; }
  std::uint32_t longLink(std::size_t pos) const { return long_[pos]; }
  const std::uint32_t* shortLinks() const { return &short_[0]; }

  static constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
  // Memory the index of a block of `size` bytes takes.
  static std::size_t bytesFor(std::size_t size) { return 2 * sizeof(std::uint32_t) * size; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  PositionTable short_;
  PositionTable long_;
};

// Searches one index for matches that end at or before `end` (the end of
// the piece being packed); cheap to create, one per thread.
class MatchFinder {
 public:
  MatchFinder(const MatchIndex& index, MatchFinderParams params, std::size_t end);

  // Fills `out` with the matches at `pos`: lengths strictly increasing, each
  // with the smallest distance seen for a match at least that long. Lengths
  // are capped at `maxLength`.
  void find(std::size_t pos, std::uint32_t maxLength, std::vector<Match>& out) const;

 private:
  std::uint32_t commonLength(std::size_t a, std::size_t b, std::uint32_t limit) const;

  const MatchIndex& index_;
  const std::uint8_t* data_;
  std::size_t size_;  // the search's end
  MatchFinderParams params_;
};

}  // namespace builder
