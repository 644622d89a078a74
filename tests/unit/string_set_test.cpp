#include "sg_core/string_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringSet, InsertTellsWhetherNew) {
  StringSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(set.count("a"), 0u);
  EXPECT_TRUE(set.insert("a"));
  EXPECT_FALSE(set.insert("a"));
  EXPECT_TRUE(set.insert("A"));  // exact: callers fold case themselves
  EXPECT_TRUE(set.insert(""));   // the empty text is an item like any other
  EXPECT_EQ(set.count(""), 1u);
  EXPECT_EQ(set.size(), 3u);
  set.clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_EQ(set.count("a"), 0u);
  EXPECT_TRUE(set.insert("a"));
}

TEST(StringSet, ListConstructs) {
  const StringSet set{"c:\\a", "c:\\b", "c:\\a"};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.count("c:\\b"), 1u);
  EXPECT_EQ(set.count("c:\\c"), 0u);
}

// Many items through several growths, then every other one erased: the
// items left must all still be found (an erase that left a gap in a probe
// run would hide the ones behind it), the erased ones not.
TEST(StringSet, EraseKeepsEveryOtherItemFound) {
  StringSet set;
  const int kItems = 3000;
  for (int i = 0; i < kItems; ++i) ASSERT_TRUE(set.insert("c:\\app\\file" + std::to_string(i)));
  for (int i = 0; i < kItems; i += 2) set.erase("c:\\app\\file" + std::to_string(i));
  set.erase("c:\\app\\missing");
  EXPECT_EQ(set.size(), static_cast<std::size_t>(kItems / 2));
  for (int i = 0; i < kItems; ++i)
    ASSERT_EQ(set.count("c:\\app\\file" + std::to_string(i)), i % 2 ? 1u : 0u) << i;
  for (int i = 0; i < kItems; i += 2) ASSERT_TRUE(set.insert("c:\\app\\file" + std::to_string(i)));
  EXPECT_EQ(set.size(), static_cast<std::size_t>(kItems));
}

TEST(StringSet, EraseOnEmptySetDoesNothing) {
  StringSet set;
  set.erase("x");
  EXPECT_TRUE(set.empty());
}

}  // namespace
