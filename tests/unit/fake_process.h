// What a test reads off the fake machine after a run: how the process
// ended, and which files and folders the disk holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "platform/fake/fake.h"

namespace fake_process {

// The code the run ended the process with; a run that returns instead is a
// failure of the test (the code is then 0xFFFFFFFF).
template <typename F>
std::uint32_t exitCodeOf(F run) {
  try {
    run();
  } catch (const fake::ProcessExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the process did not end";
  return 0xFFFFFFFFu;
}

// The files and folders of the fake disk, without sizes: a file whose size
// changed is still the same entry.
inline std::set<std::string> diskEntries() {
  std::set<std::string> out;
  const std::string tree = fake::listTree();
  std::size_t start = 0;
  while (start < tree.size()) {
    std::size_t end = tree.find('\n', start);
    if (end == std::string::npos) end = tree.size();
    std::string line = tree.substr(start, end - start);
    if (!line.empty() && line.back() != '\\') line = line.substr(0, line.rfind(' '));
    out.insert(line);
    start = end + 1;
  }
  return out;
}

}  // namespace fake_process
