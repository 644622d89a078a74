// Stable sorting by a number: the order of the uninstaller's folder removal
// (longest first) and of the crash report's module list (by base address).
#include "sg_core/stable_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The order lists, for each place in the result, the index of the key that belongs there, not the
// rank of each key. Keys {4, 3, 2, 1, 0, 9, 8} end in 6, 5 because the 8 stands at index 6 and the
// 9 at index 5.
struct OrderCase {
  const char* name;
  std::vector<std::int64_t> keys;
  std::vector<std::size_t> order;
};

TEST(StableOrder, OrdersByKeyKeepingTies) {
  const OrderCase cases[] = {
      {"empty", {}, {}},
      {"one", {7}, {0}},
      {"sorted", {1, 2, 3}, {0, 1, 2}},
      {"reversed", {3, 2, 1}, {2, 1, 0}},
      {"all equal", {5, 5, 5, 5}, {0, 1, 2, 3}},
      {"ties across runs", {2, 1, 2, 1, 2}, {1, 3, 0, 2, 4}},
      {"negative and large", {0, -1, INT64_MAX, INT64_MIN}, {3, 1, 0, 2}},
      {"odd length, last alone", {4, 3, 2, 1, 0, 9, 8}, {4, 3, 2, 1, 0, 6, 5}},
  };
  for (const OrderCase& c : cases) EXPECT_EQ(StableOrder(c.keys), c.order) << c.name;
}

TEST(StableOrder, MatchesStableSortOnManyKeys) {
  std::vector<std::int64_t> keys;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    // Unsigned arithmetic wraps by definition, so the keys are the same in each run.
    seed = seed * 1103515245u + 12345u;
    keys.push_back((seed >> 16) % 37);  // many ties
  }
  std::vector<std::size_t> expected(keys.size());
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  std::stable_sort(expected.begin(), expected.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  EXPECT_EQ(StableOrder(keys), expected);
}

TEST(StableOrder, SortsItemsByKeyAndMovesThem) {
  std::vector<std::string> folders = {"C:\\a", "C:\\a\\bb", "C:\\c", "C:\\a\\b", "C:\\a\\bb\\c"};
  // The cast comes before the minus because size() is unsigned. "C:\\a" and "C:\\c" both get the
  // key -4 and must keep their input order.
  StableSortByKey(folders, [](const std::string& f) { return -static_cast<std::int64_t>(f.size()); });
  EXPECT_EQ(folders, (std::vector<std::string>{"C:\\a\\bb\\c", "C:\\a\\bb", "C:\\a\\b", "C:\\a", "C:\\c"}));
}

}  // namespace
