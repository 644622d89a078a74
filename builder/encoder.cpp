#include "builder/encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "builder/match_finder.h"
#include "builder/packed_tokens.h"

namespace builder {

namespace {

struct LevelParams {
  MatchFinderParams finder;
  bool optimal;
};

LevelParams paramsFor(PackLevel level) {
  switch (level) {
    case PackLevel::Fast:
      return {{2, 4, 32}, false};
    case PackLevel::Best:
      return {{16, 96, 256}, true};
    case PackLevel::Default:
    default:
      return {{4, 16, 128}, true};
  }
}

void putLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Collects tokens in order and writes them, joining adjacent literal bytes
// into one run: a joined run never costs more than its pieces.
class TokenWriter {
 public:
  TokenWriter(std::string& out, const std::uint8_t* data) : bits_(out), data_(data) {}
  ~TokenWriter() { flushLiterals(); }

  void literals(std::size_t start, std::uint32_t count) {
    if (litCount_ != 0 && litStart_ + litCount_ == start) {
      litCount_ += count;
      return;
    }
    flushLiterals();
    litStart_ = start;
    litCount_ = count;
  }
  void match(std::uint32_t length, std::uint32_t distance) {
    flushLiterals();
    putMatch(bits_, length, distance);
  }
  void byteRun(std::uint8_t byte, std::uint32_t count) {
    flushLiterals();
    putByteRun(bits_, byte, count);
  }
  // Length of the literal run still open at the current position.
  std::uint32_t pendingLiterals() const { return litCount_; }
  // Writes the open literal run; the number of bits written in all.
  std::uint64_t finish() {
    flushLiterals();
    return bits_.bitCount();
  }

 private:
  void flushLiterals() {
    if (litCount_ != 0) putLiteralRun(bits_, data_ + litStart_, litCount_);
    litCount_ = 0;
  }

  BitWriter bits_;
  const std::uint8_t* data_;
  std::size_t litStart_ = 0;
  std::uint32_t litCount_ = 0;
};

// Length of the run of equal bytes starting at each position, computed once
// per run as positions advance.
class RunTracker {
 public:
  RunTracker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t at(std::size_t pos) {
    if (pos >= end_ || pos < start_) {
      start_ = pos;
      end_ = pos + 1;
      while (end_ < size_ && data_[end_] == data_[pos]) ++end_;
    }
    return end_ - pos;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

std::uint32_t extendMatch(const std::uint8_t* data, std::size_t size, std::size_t pos,
                          Match m) {
  std::size_t limit = std::min<std::size_t>(m.distance, size - pos);
  std::size_t n = m.length;
  const std::uint8_t* src = data + pos - m.distance;
  while (n < limit && src[n] == data[pos + n]) ++n;
  return static_cast<std::uint32_t>(n);
}

// Savings in bits of a token covering `length` bytes over sending them as
// literals (the literal run's own header is left out on purpose: the gain
// has to beat a few bits of run splitting to be worth taking).
long gainOver(std::uint32_t length, std::uint32_t cost) {
  return static_cast<long>(length) * 8 - static_cast<long>(cost);
}

// Both parsers cover data[begin, size) of the indexed block; the tokens may
// refer to any byte before them.
void packGreedy(const MatchIndex& index, std::size_t begin, std::size_t size, const LevelParams& params,
                TokenWriter& tokens) {
  const std::uint8_t* data = index.data();
  MatchFinder finder(index, params.finder, size);
  RunTracker runs(data, size);
  std::vector<Match> matches;
  constexpr long kMinGain = 4;
  std::size_t pos = begin;
  while (pos < size) {
    const std::size_t run = runs.at(pos);
    finder.find(pos, params.finder.nice, matches);
    long bestGain = kMinGain;
    int choice = 0;  // 0 literal, 1 match, 2 byte run
    std::uint32_t length = 1;
    Match best{0, 0};
    if (run >= kMinByteRun) {
      const std::uint32_t count = static_cast<std::uint32_t>(run);
      const long g = gainOver(count, byteRunCost(count));
      if (g > bestGain) {
        bestGain = g;
        choice = 2;
        length = count;
      }
    }
    if (!matches.empty()) {
      best = matches.back();
      if (best.length >= params.finder.nice) best.length = extendMatch(data, size, pos, best);
      const long g = gainOver(best.length, matchCost(best.length, best.distance));
      if (g > bestGain) {
        choice = 1;
        length = best.length;
      }
    }
    if (choice == 1) {
      tokens.match(length, best.distance);
    } else if (choice == 2) {
      tokens.byteRun(data[pos], length);
    } else {
      tokens.literals(pos, 1);
    }
    pos += length;
  }
}

// Optimal parse over segments: every position gets the cheapest bit cost of
// reaching it from the segment start, trying a literal, every byte-run count
// and every match length the finder offers; then the path is traced back.
// A match or run of at least `nice` bytes ends the segment and is taken
// whole, which keeps long repeats linear.
class OptimalParser {
 public:
  OptimalParser(const MatchIndex& index, std::size_t size, const LevelParams& params)
      : index_(index),
        data_(index.data()),
        size_(size),
        nice_(params.finder.nice),
        finder_(index, params.finder, size),
        runs_(index.data(), size),
        nodes_(kSegment + nice_ + 2),
        lengthCost_(nice_ + 1) {
    for (std::uint32_t len = kMinMatchLength; len <= nice_; ++len) lengthCost_[len] = matchLengthCost(len);
  }

  void run(std::size_t begin, TokenWriter& tokens) {
    std::size_t pos = begin;
    while (pos < size_) {
      const std::uint32_t span = static_cast<std::uint32_t>(std::min<std::size_t>(kSegment, size_ - pos));
      if (wouldNotPack(pos, span)) {
        tokens.literals(pos, span);
        pos += span;
      } else {
        pos = segment(pos, tokens);
      }
    }
  }

 private:
  enum Kind : std::uint8_t { kLiteral, kMatch, kRun };
  struct Node {
    std::uint32_t cost;
    std::uint32_t litLen;  // literal bytes ending here on the best path
    std::uint32_t step;    // bytes covered by the token ending here
    std::uint32_t distance;
    Kind kind;
  };
  struct Step {
    Kind kind;
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t distance;
  };

  static constexpr std::uint32_t kSegment = 4096;
  // At most one position in this many with an earlier equal prefix: the
  // rate of chance repeats in a chunk of random bytes is below 1 in 100.
  static constexpr std::uint32_t kRepeatShare = 64;
  static constexpr std::uint32_t kInfinite = std::numeric_limits<std::uint32_t>::max();

  // Already-compressed bytes (archives, images, compressed media) repeat
  // no 4-byte prefix beyond chance, and their rare matches are too short and
  // too far to beat literals; searching them costs as much as searching
  // text. A span where few positions have any earlier position with the
  // same prefix is sent as literals without a search. Decided from the
  // index alone, read in order, so it costs little and the same whatever
  // the thread count.
  bool wouldNotPack(std::size_t pos, std::uint32_t span) const {
    const std::uint32_t allowed = span / kRepeatShare;
    std::uint32_t repeats = 0;
    for (std::size_t p = pos; p < pos + span; ++p)
      if (index_.shortLink(p) != MatchIndex::kNoPosition && ++repeats > allowed) return false;
    return true;
  }

  // Makes the nodes up to `index` reachable (unreached ones cost kInfinite).
  void reach(std::uint32_t index) {
    while (last_ < index) nodes_[++last_].cost = kInfinite;
  }

  void relax(std::uint32_t index, std::uint32_t cost, Kind kind, std::uint32_t step,
             std::uint32_t distance, std::uint32_t litLen) {
    reach(index);
    Node& n = nodes_[index];
    if (cost < n.cost) n = Node{cost, litLen, step, distance, kind};
  }

  std::size_t segment(std::size_t pos, TokenWriter& tokens) {
    nodes_[0] = Node{0, tokens.pendingLiterals(), 0, 0, kLiteral};
    last_ = 0;
    std::uint32_t end = 0;
    Step tail{kLiteral, 0, 0, 0};  // a long token that ends the segment
    for (std::uint32_t cur = 0;; ++cur) {
      const std::size_t p = pos + cur;
      if (p >= size_ || cur >= kSegment) {
        end = cur;
        break;
      }
      const Node here = nodes_[cur];

      const std::uint32_t litStep =
          here.litLen == 0 ? literalHeaderCost(1)
                           : literalHeaderCost(here.litLen + 1) - literalHeaderCost(here.litLen);
      relax(cur + 1, here.cost + litStep + 8, kLiteral, 1, 0, here.litLen + 1);

      const std::size_t run = runs_.at(p);
      if (run >= nice_) {
        end = cur;
        tail = Step{kRun, cur, static_cast<std::uint32_t>(run), 0};
        break;
      }
      for (std::uint32_t c = kMinByteRun; c <= run; ++c)
        relax(cur + c, here.cost + byteRunCost(c), kRun, c, 0, 0);

      finder_.find(p, nice_, matches_);
      if (!matches_.empty() && matches_.back().length >= nice_) {
        const Match m = matches_.back();
        end = cur;
        tail = Step{kMatch, cur, extendMatch(data_, size_, p, m), m.distance};
        break;
      }
      if (!matches_.empty()) reach(cur + matches_.back().length);
      std::uint32_t shorter = kMinMatchLength - 1;
      for (const Match& m : matches_) {
        // Every length is priced, the length field's cost from a table: one
        // loop per match, whose exit the processor can predict better than
        // that of a loop per step of the field.
        const std::uint32_t atDistance = here.cost + matchDistanceCost(m.distance);
        for (std::uint32_t len = shorter + 1; len <= m.length; ++len) {
          const std::uint32_t cost = atDistance + lengthCost_[len];
          Node& n = nodes_[cur + len];
          if (cost < n.cost) n = Node{cost, 0, len, m.distance, kMatch};
        }
        shorter = m.length;
      }
    }

    path_.clear();
    for (std::uint32_t j = end; j > 0;) {
      const Node& n = nodes_[j];
      j -= n.step;
      path_.push_back(Step{n.kind, j, n.step, n.distance});
    }
    if (tail.length != 0) path_.insert(path_.begin(), tail);
    for (auto it = path_.rbegin(); it != path_.rend(); ++it) emit(pos, *it, tokens);
    return pos + end + tail.length;
  }

  void emit(std::size_t pos, const Step& s, TokenWriter& tokens) {
    switch (s.kind) {
      case kLiteral:
        tokens.literals(pos + s.start, s.length);
        break;
      case kMatch:
        tokens.match(s.length, s.distance);
        break;
      case kRun:
        tokens.byteRun(data_[pos + s.start], s.length);
        break;
    }
  }

  const MatchIndex& index_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::uint32_t nice_;
  MatchFinder finder_;
  RunTracker runs_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> lengthCost_;  // matchLengthCost by length, up to nice_
  std::uint32_t last_ = 0;
  std::vector<Match> matches_;
  std::vector<Step> path_;
};

void packTokens(const MatchIndex& index, std::size_t begin, std::size_t size, PackLevel level,
                TokenWriter& tokens) {
  if (begin >= size) return;
  const LevelParams params = paramsFor(level);
  if (params.optimal) {
    OptimalParser(index, size, params).run(begin, tokens);
  } else {
    packGreedy(index, begin, size, params, tokens);
  }
}

}  // namespace

bool parsePackLevel(const std::string& name, PackLevel* level) {
  static const struct {
    const char* name;
    PackLevel level;
  } kLevels[] = {{"fast", PackLevel::Fast}, {"default", PackLevel::Default}, {"best", PackLevel::Best}};
  for (const auto& l : kLevels) {
    if (name == l.name) {
      *level = l.level;
      return true;
    }
  }
  return false;
}

const char* packLevelName(PackLevel level) {
  switch (level) {
    case PackLevel::Fast:
      return "fast";
    case PackLevel::Best:
      return "best";
    case PackLevel::Default:
    default:
      return "default";
  }
}

bool packBlock(const std::uint8_t* data, std::size_t size, PackLevel level, std::string& out) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  out.reserve(out.size() + kPackedHeaderSize + size + size / 8 + 16);
  putLe32(out, kPackedBlockMagic);
  putLe32(out, static_cast<std::uint32_t>(size));
  const MatchIndex index(data, size);
  TokenWriter tokens(out, data);
  packTokens(index, 0, size, level, tokens);
  return true;
}

void packPiece(const MatchIndex& index, std::size_t begin, std::size_t end, PackLevel level, PackedPiece* out) {
  if (end > index.size()) end = index.size();
  if (begin > end) begin = end;
  out->bits.clear();
  out->bits.reserve((end - begin) + (end - begin) / 8 + 16);
  TokenWriter tokens(out->bits, index.data());
  packTokens(index, begin, end, level, tokens);
  out->bitCount = tokens.finish();
}

bool joinPackedPieces(std::size_t size, const std::vector<PackedPiece>& pieces, std::string& out) {
  out.clear();
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
  std::uint64_t bits = 0;
  for (const PackedPiece& piece : pieces) bits += piece.bitCount;
  out.reserve(kPackedHeaderSize + static_cast<std::size_t>(bits / 8) + 1);
  putLe32(out, kPackedBlockMagic);
  putLe32(out, static_cast<std::uint32_t>(size));
  BitWriter writer(out);
  for (const PackedPiece& piece : pieces) writer.append(piece.bits, piece.bitCount);
  return true;
}

bool packBlock(const std::string& input, PackLevel level, std::string& out) {
  out.clear();
  return packBlock(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), level, out);
}

}  // namespace builder
