// The runtime's decoder against the plain bit-by-bit decoder of
// unpack_reference.h on the builder's own output and damaged copies of it
// (the families that need no encoder are in
// tests/shared/unpack_differential_cases.cpp, which the Windows-side tests
// run too).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "builder/encoder.h"
#include "tests/shared/unpack_test_blocks.h"

namespace {

// Outputs are kept small so that a mutated size word stays cheap to decode.
constexpr std::uint32_t kMaxOutput = 1u << 18;

std::string sampleInput(std::mt19937* rng) {
  std::string s;
  const std::size_t n = (*rng)() % 6000;
  while (s.size() < n) {
    switch ((*rng)() % 4) {
      case 0:
        s.append(1 + (*rng)() % 40, static_cast<char>((*rng)()));
        break;
      case 1:
        if (!s.empty()) s += s.substr((*rng)() % s.size(), 1 + (*rng)() % 60);
        break;
      case 2:
        s += "installer archive setup folder ";
        break;
      default:
        for (int i = 0; i < 10; ++i) s.push_back(static_cast<char>((*rng)()));
    }
  }
  return s;
}

TEST(UnpackDifferential, EncoderOutputAndItsMutations) {
  std::mt19937 rng(20240611);
  std::vector<std::string> valid, damaged;
  const builder::PackLevel levels[] = {builder::PackLevel::Fast, builder::PackLevel::Default};
  for (int i = 0; i < 120; ++i) {
    std::string packed;
    ASSERT_TRUE(builder::packBlock(sampleInput(&rng), levels[i % 2], packed));
    valid.push_back(packed);
    for (int m = 0; m < 12; ++m) damaged.push_back(unpack_test::mutate(packed, &rng, kMaxOutput));
  }
  EXPECT_EQ(unpack_test::expectSameVerdicts(valid, "encoder output"), static_cast<int>(valid.size()));
  const int accepted = unpack_test::expectSameVerdicts(damaged, "mutated encoder output");
  EXPECT_GT(accepted, 0) << "no mutation kept the block valid: the success path went untested";
  EXPECT_LT(accepted, static_cast<int>(damaged.size()));
}

}  // namespace
