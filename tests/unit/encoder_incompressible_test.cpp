// Bytes that do not pack (already-compressed files) are sent as literals
// without a search; that shortcut must never cost the repeats around them,
// and an index built in reused table memory must be the one built in fresh
// memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "builder/data_writer.h"
#include "builder/encoder.h"
#include "builder/match_finder.h"
#include "tests/unit/random_bytes.h"

namespace {

// Words drawn from a small vocabulary: packs to well under half.
std::string text(std::size_t n, std::uint32_t seed) {
  static const char* const kWords[] = {"archive ", "install ", "folder ", "setup ", "file ", "window ", "the ",
                                       "of ",      "a ",       "record ", "chunk ", "piece "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
  s.resize(n);
  return s;
}

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::string packed(const std::string& input) {
  std::string block;
  EXPECT_TRUE(builder::packBlock(input, builder::PackLevel::Default, block));
  return block;
}

TEST(EncoderIncompressible, MixedContentDecodesAndKeepsItsRepeats) {
  const std::string noise = randomBytes(40000, 11);
  const std::string words = text(30000, 12);
  const struct {
    const char* what;
    std::string input;
    std::size_t most;  // packed size at most
  } kCases[] = {
      // A literal run costs its bytes and a header of a few bits.
      {"noise alone", noise, noise.size() + 16},
      {"noise twice: the second copy is one reference", noise + noise, noise.size() + 64},
      {"noise inside text", words + noise + words, noise.size() + words.size() / 2},
      {"text inside noise, repeated", noise + words + randomBytes(9000, 13) + words,
       noise.size() + 9000 + words.size() / 2},
      {"a short repeat in noise", noise.substr(0, 5000) + std::string(300, 'x') + noise.substr(5000, 5000) +
                                      std::string(300, 'x'),
       10000 + 100},
  };
  for (const auto& c : kCases) {
    std::string block = packed(c.input);
    EXPECT_LE(block.size(), c.most) << c.what;
    ASSERT_TRUE(unpackBlock(&block)) << c.what;
    EXPECT_TRUE(block == c.input) << c.what;
  }
}

TEST(EncoderIncompressible, ReusedTableMemoryGivesTheSameIndex) {
  // The first index leaves its tables full of links into other bytes; the
  // second, built in that memory, must not see any of them.
  const std::string first = text(300000, 21) + randomBytes(100000, 22);
  const std::string second = randomBytes(50000, 23) + text(200000, 24) + randomBytes(50000, 23);
  builder::TableStore store;
  { const builder::MatchIndex dirty(bytes(first), first.size(), 2, &store); }
  const builder::MatchIndex reused(bytes(second), second.size(), 2, &store);
  const builder::MatchIndex fresh(bytes(second), second.size(), 2);
  for (std::size_t pos = 0; pos < second.size(); ++pos) {
    ASSERT_EQ(reused.shortLink(pos), fresh.shortLink(pos)) << pos;
    ASSERT_EQ(reused.longLink(pos), fresh.longLink(pos)) << pos;
  }
  builder::PackedPiece a, b;
  builder::packPiece(reused, 0, second.size(), builder::PackLevel::Default, &a);
  builder::packPiece(fresh, 0, second.size(), builder::PackLevel::Default, &b);
  EXPECT_EQ(a.bitCount, b.bitCount);
  EXPECT_TRUE(a.bits == b.bits);
}

// Chunks of several pieces mixing noise and text: the spans sent as
// literals are decided per piece, so the area is the same for any number
// of threads, and every chunk passes the writer's own decoding check.
TEST(EncoderIncompressible, DataAreaSameWhateverTheJobs) {
  const std::string noise = randomBytes(3u << 20, 31);
  std::vector<builder::InputFile> files(3);
  files[0].FileName = "archive.gz";
  files[0].bytes = noise;
  files[1].FileName = "readme.txt";
  files[1].bytes = text(1u << 20, 32);
  files[2].FileName = "copy.gz";  // found again, not sent as literals
  files[2].bytes = noise.substr(1u << 20);
  builder::DataAreaOptions options;
  options.chunkSize = 7u << 20;  // one chunk of three pieces and a bit
  std::string reference;
  for (int jobs : {1, 2, 5}) {
    SCOPED_TRACE(jobs);
    options.jobs = jobs;
    builder::DataArea area;
    std::string error;
    ASSERT_TRUE(builder::buildDataArea(files, options, &area, &error)) << error;
    EXPECT_EQ(area.chunkCount, 1u);
    EXPECT_LT(area.bytes.size(), noise.size() + (1u << 20) / 2);
    if (reference.empty()) reference = area.bytes;
    EXPECT_TRUE(area.bytes == reference);
  }
}

}  // namespace
