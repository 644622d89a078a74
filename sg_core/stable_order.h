// Stable sorting by a number. One untyped merge sort over indices serves
// every list that needs a stable order: each std::stable_sort instantiation
// costs the installer some 2.4 KB of code, this costs a few hundred bytes
// once and a short loop per element type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The indices 0 .. keys.size()-1 ordered by ascending key; equal keys keep
// their order. O(n log n) time, n extra indices.
std::vector<std::size_t> StableOrder(const std::vector<std::int64_t>& keys);

// Sorts `items` by ascending key(item), equal keys in their present order.
template <typename T, typename Key>
void StableSortByKey(std::vector<T>& items, Key key) {
  std::vector<std::int64_t> keys;
  keys.reserve(items.size());
  for (const T& item : items) keys.push_back(static_cast<std::int64_t>(key(item)));
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t index : StableOrder(keys)) sorted.push_back(std::move(items[index]));
  items.swap(sorted);
}
