/*
 * Gathers benchmark input from the local disk. collectCorpusPart walks a rule's root directories,
 * sorts the accepted files by path and joins their contents while they fit the budget. findStub
 * looks for a single executable, first where the environment points, then one level below the
 * source directory. Both give empty content when nothing is found, so the caller has to test for
 * that.
 */
#include "bench/bench_corpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CorpusPart collectCorpusPart(const CorpusRule& rule) {
  std::vector<std::pair<std::string, std::uintmax_t>> found;
  for (const std::string& root : rule.roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
      if (ec) break;
      if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
      const std::string path = it->path().string();
      const std::uintmax_t size = it->file_size(ec);
      if (ec || size == 0 || size > rule.maxFileSize || !rule.accept(path)) continue;
      found.emplace_back(path, size);
    }
  }
  std::sort(found.begin(), found.end());
  CorpusPart part;
  part.kind = rule.kind;
  for (const auto& f : found) {
    // A file that would exceed the budget is skipped and the search goes on: with a budget of 100,
    // sizes 60, 50 and 30 give 60 + 30.
    if (part.bytes.size() + f.second > rule.budget) continue;
    part.bytes += readAll(f.first);
    part.files.push_back(f.first);
  }
  return part;
}

std::string findStub(std::string* path) {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("VORLUNE_STUB")) candidates.push_back(env);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(VORLUNE_SOURCE_DIR, ec)) {
    const fs::path stub = entry.path() / "vorlune-stub.exe";
    if (fs::is_regular_file(stub, ec)) candidates.push_back(stub.string());
  }
  // The environment's candidate sits at index 0 and stays out of the sort, so it keeps precedence.
  std::sort(candidates.begin() + (std::getenv("VORLUNE_STUB") ? 1 : 0), candidates.end());
  for (const std::string& c : candidates) {
    if (fs::is_regular_file(c, ec)) {
      *path = c;
      return readAll(c);
    }
  }
  return std::string();
}
