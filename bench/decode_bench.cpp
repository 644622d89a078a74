// Decoder throughput on packed blocks read from files (bench/decode_bench.py
// makes them from the install benchmark's payload). Built natively and for
// the 32-bit stub's target, with the stub's flags, so that the same blocks
// are timed both ways. Each block is decoded --rounds times into a buffer
// made beforehand, as the installer's chunk worker does; the median counts.
// The hash of every output lets two builds of the decoder be compared.
//
//   decode_bench [--rounds N] BLOCK...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/unpack.h"

namespace {

bool readFile(const char* path, std::string* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else
      paths.push_back(argv[i]);
  }
  if (paths.empty()) {
    std::fprintf(stderr, "usage: decode_bench [--rounds N] BLOCK...\n");
    return 2;
  }
  double totalSeconds = 0;
  double totalBytes = 0;
  std::printf("%-12s %12s %12s %9s  %s\n", "block", "packed", "unpacked", "MB/s", "output hash");
  for (const char* path : paths) {
    std::string block;
    std::int32_t size = 0;
    if (!readFile(path, &block) ||
        !PackedBlockSize(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), &size)) {
      std::fprintf(stderr, "%s: no packed block\n", path);
      return 1;
    }
    std::string output(static_cast<std::size_t>(size), '\0');
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
      const auto start = std::chrono::steady_clock::now();
      const bool ok = unpackBlockInto(reinterpret_cast<const std::uint8_t*>(block.data()), block.size(), &output);
      const auto end = std::chrono::steady_clock::now();
      if (!ok) {
        std::fprintf(stderr, "%s: decoding failed\n", path);
        return 1;
      }
      times.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    totalSeconds += median;
    totalBytes += size;
    const char* name = std::strrchr(path, '/');
    const char* name2 = std::strrchr(path, '\\');
    name = std::max(name ? name + 1 : path, name2 ? name2 + 1 : path);
    std::printf("%-12.12s %12zu %12d %9.1f  %016llx\n", name, block.size(), size, size / median / 1e6,
                static_cast<unsigned long long>(fnv1a(output)));
  }
  std::printf("%-12s %12s %12.0f %9.1f\n", "all", "", totalBytes, totalBytes / totalSeconds / 1e6);
  return 0;
}
