// A block packed in pieces (each on its own, as the data writer does on
// several threads) must decode to its input, and later pieces must find
// their matches in the bytes of earlier ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "builder/encoder.h"
#include "tests/unit/random_bytes.h"

namespace {

std::string packInPieces(const std::string& input, const std::vector<std::size_t>& cuts, builder::PackLevel level) {
  const builder::MatchIndex index(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  std::vector<builder::PackedPiece> pieces(cuts.size() + 1);
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const std::size_t end = i < cuts.size() ? cuts[i] : input.size();
    builder::packPiece(index, begin, end, level, &pieces[i]);
    begin = end;
  }
  std::string block;
  EXPECT_TRUE(builder::joinPackedPieces(input.size(), pieces, block));
  return block;
}

TEST(EncoderPieces, JoinedPiecesDecodeToTheInput) {
  const std::string unit = randomBytes(3000, 1);
  const std::string input = unit + randomBytes(500, 2) + unit + std::string(700, 'z') + unit;
  const struct {
    const char* what;
    std::vector<std::size_t> cuts;
  } kCases[] = {
      {"one piece", {}},
      {"cut at every repeat", {3000, 3500, 6500, 7200}},
      {"cuts inside repeats and runs", {1, 1777, 6900, 7201, input.size() - 1}},
      {"empty pieces", {0, 0, 4000, 4000}},
  };
  for (builder::PackLevel level : {builder::PackLevel::Fast, builder::PackLevel::Default}) {
    for (const auto& c : kCases) {
      std::string block = packInPieces(input, c.cuts, level);
      // Later pieces refer back into earlier ones: the repeats cost little.
      EXPECT_LT(block.size(), 3000u + 500u + 400u) << c.what;
      ASSERT_TRUE(unpackBlock(&block)) << c.what;
      EXPECT_TRUE(block == input) << c.what;
    }
  }
}

TEST(EncoderPieces, OnePieceEqualsPackBlock) {
  const std::string input = randomBytes(2000, 3) + std::string(100, 'a') + randomBytes(2000, 3);
  std::string whole;
  ASSERT_TRUE(builder::packBlock(input, builder::PackLevel::Default, whole));
  EXPECT_EQ(packInPieces(input, {}, builder::PackLevel::Default), whole);
}

TEST(EncoderPieces, EmptyBlock) {
  std::string block;
  ASSERT_TRUE(builder::joinPackedPieces(0, {}, block));
  ASSERT_TRUE(unpackBlock(&block));
  EXPECT_TRUE(block.empty());
}

}  // namespace
