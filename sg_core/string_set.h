// A set of strings for the runtime's lists of paths and names already seen
// (files written, files kept for a rollback, folders listed for removal).
// An open hash table over one array: lookups stay fast for a hundred
// thousand files, and its code is a fraction of a tree's in the stub, which
// every product ships. No order: nothing walks these sets.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

class StringSet {
 public:
  StringSet() = default;
  StringSet(std::initializer_list<std::string> items);

  // True when `item` was not in the set yet (it is now).
  bool insert(std::string item);
  // 1 when `item` is in the set, else 0.
  std::size_t count(const std::string& item) const;
  void erase(const std::string& item);
  void clear();
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  // The slot holding `item`, or the free slot where it would go.
  std::size_t slotOf(const std::string& item) const;
  void grow();

  // Capacity a power of two, at most half full, so that every probe ends.
  std::vector<std::string> slots_;
  std::vector<char> used_;
  std::size_t count_ = 0;
};
