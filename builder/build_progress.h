// Live progress of a build on a terminal: one line, rewritten in place,
// with the files and bytes packed, the rate and the time left. The caller
// makes one only when standard error is a terminal, so scripted output
// never carries it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace builder {

class TerminalProgress {
 public:
  // `fileSizes` in data-area order: packed bytes are turned into files done
  // by where each file's bytes end.
  TerminalProgress(std::FILE* out, std::vector<std::uint64_t> fileSizes);
  ~TerminalProgress() { clear(); }

  // A step without a count ("reading 40 files, 300 MiB"), until the next.
  void step(const std::string& text);
  // Record-stream bytes packed of `total`; redraws at most ten times a second.
  void packed(std::uint64_t done, std::uint64_t total);
  // Takes the line away, so that what follows starts on a clean line.
  void clear();

  // The line for a state, for tests: "packing 3/40 files, 12 MiB of 300 MiB,
  // 4.0 MiB/s, 1:12 left".
  static std::string packingLine(std::size_t filesDone, std::size_t files, std::uint64_t bytesDone,
                                 std::uint64_t bytes, double seconds);

 private:
  void draw(const std::string& line);

  std::FILE* out_;
  std::vector<std::uint64_t> ends_;  // where each file's bytes end, counted over all files
  std::chrono::steady_clock::time_point started_, lastDrawn_;
  bool packing_ = false;
  bool shown_ = false;
};

}  // namespace builder
