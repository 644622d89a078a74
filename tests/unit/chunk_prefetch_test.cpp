// Unpacking the next chunk ahead must be invisible: every area gives the
// same results, contents and positions as feeding chunk by chunk, damage is
// reported only when the damaged chunk is needed, and without threads the
// chunks are unpacked when needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/chunk_prefetch.h"
#include "archive/data_area_errors.h"
#include "archive/unpack.h"
#include "builder/encoder.h"
#include "platform/fake/fake.h"
#include "platform/files.h"
#include "tests/unit/data_area_bytes.h"

namespace {

using data_area_bytes::chunk;
using data_area_bytes::lengthPrefixed;
using data_area_bytes::packed;
using data_area_bytes::word;

const std::string first = lengthPrefixed(std::string(3000, 'a'));
const std::string second = lengthPrefixed("second chunk's record") + lengthPrefixed(std::string(500, 'b'));

struct Fed {
  std::vector<int> codes;
  std::vector<std::int64_t> positions;
  std::vector<std::string> records;
};

ChunkFeeder feederOf(const std::string& area, bool packedData) {
  return ChunkFeeder(reinterpret_cast<const std::uint8_t*>(area.data()), static_cast<std::int64_t>(area.size()), true,
                     packedData);
}

// Feeds up to three times (stopping at the first error) and takes every
// record that became whole.
template <typename Feed>
Fed feedAll(const std::string& area, bool packedData, Feed feed) {
  ChunkFeeder feeder = feederOf(area, packedData);
  RecordAssembler records;
  Fed fed;
  for (int i = 0; i < 3; ++i) {
    fed.codes.push_back(feed(&feeder, &records));
    fed.positions.push_back(feeder.position);
    RecordBytes record;
    while (records.takeRecord(&record))
      fed.records.emplace_back(reinterpret_cast<const char*>(record.data()), record.size());
    if (fed.codes.back() != 0) break;
  }
  return fed;
}

struct PrefetchCase {
  const char* name;
  std::string area;
  bool packedData;
  int threadsStarted;  // chunks unpacked ahead
};

class ChunkPrefetchTest : public ::testing::TestWithParam<PrefetchCase> {
 protected:
  void SetUp() override { fake::reset(); }
};

int threadsStarted(std::size_t from) {
  int n = 0;
  for (std::size_t i = from; i < fake::operationLog().size(); ++i) n += fake::operationLog()[i].operation == "createThread";
  return n;
}

// Also when the first chunk was begun ahead (as the run does before its
// window opens): it is then taken, damage and all, when it is needed; one
// begun on another area never is.
TEST_P(ChunkPrefetchTest, FeedsExactlyAsChunkByChunk) {
  const PrefetchCase& c = GetParam();
  const Fed expected = feedAll(c.area, c.packedData, feedChunk);
  const std::string elsewhere = c.area;  // the same bytes at another place
  enum Start { kWhenNeeded, kFirstAhead, kAheadOnAnotherArea };
  for (bool threads : {true, false}) {
    for (Start start : {kWhenNeeded, kFirstAhead, kAheadOnAnotherArea}) {
      SCOPED_TRACE(std::string(threads ? "with threads, " : "without threads, ") +
                   (start == kWhenNeeded ? "when needed" : start == kFirstAhead ? "first ahead" : "another area"));
      fake::clearFailures();
      if (!threads) fake::failOn("createThread", "", plat::kErrorNotEnoughMemory);
      const std::size_t mark = fake::operationLog().size();
      ChunkPrefetch prefetch;
      if (start != kWhenNeeded) prefetch.beginAt(feederOf(start == kFirstAhead ? c.area : elsewhere, c.packedData));
      const Fed fed = feedAll(c.area, c.packedData,
                              [&](ChunkFeeder* f, RecordAssembler* r) { return prefetch.feed(f, r); });
      EXPECT_EQ(fed.codes, expected.codes);
      EXPECT_EQ(fed.positions, expected.positions);
      EXPECT_EQ(fed.records, expected.records);
      // Every case's first chunk can be unpacked ahead when it is packed.
      // (A first chunk taken damaged from ahead stops there, before the
      // next is begun.)
      const int ahead = start != kWhenNeeded && c.packedData ? 1 : 0;
      if (start == kWhenNeeded || expected.codes.front() == 0)
        EXPECT_EQ(threadsStarted(mark), c.threadsStarted + ahead);
    }
  }
}

// A block that declares more than is unpacked ahead: only its size word is
// real, so unpacking it when needed fails.
std::string hugeBlock() { return word(kPackedBlockMagic) + word(0x7FFFFFF0u) + std::string(8, '\0'); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkPrefetchTest,
    ::testing::Values(
        PrefetchCase{"TwoPackedChunks", chunk(packed(first)) + chunk(packed(second)), true, 1},
        PrefetchCase{"ThreePackedChunks", chunk(packed(first)) + chunk(packed(second)) + chunk(packed(first)), true, 2},
        PrefetchCase{"PlainChunksAreOnlyCopied", chunk(first) + chunk(second), false, 0},
        PrefetchCase{"SecondChunkWrongCheck", chunk(packed(first)) + chunk(packed(second), 7), true, 1},
        PrefetchCase{"SecondChunkNoBlock", chunk(packed(first)) + chunk("garbage!"), true, 0},
        PrefetchCase{"SecondChunkDamagedBlock",
                     chunk(packed(first)) + chunk(word(kPackedBlockMagic) + word(64) + std::string(9, '\xFF')), true, 1},
        PrefetchCase{"SecondChunkBeyondTheArea", chunk(packed(first)) + word(100) + word(0) + "abc", true, 0},
        PrefetchCase{"SevenBytesAfterTheFirst", chunk(packed(first)) + std::string(7, '\0'), true, 0},
        PrefetchCase{"SecondChunkTooLargeToUnpackAhead", chunk(packed(first)) + chunk(hugeBlock()), true, 0},
        // The second chunk is begun before the first is checked; its result
        // is never used.
        PrefetchCase{"DamagedFirstChunk", chunk(packed(first), 1) + chunk(packed(second)), true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
