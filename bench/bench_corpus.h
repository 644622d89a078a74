// The benchmark corpus: real files found on this machine, chosen by a fixed
// rule (sorted paths, a byte budget per kind) so runs on the same machine
// see the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CorpusPart {
  std::string kind;         // "text", "shared libraries", ...
  std::vector<std::string> files;
  std::string bytes;        // the files' contents, concatenated
};

struct CorpusRule {
  const char* kind;
  std::vector<std::string> roots;  // searched recursively
  bool (*accept)(const std::string& path);
  std::size_t budget;       // bytes taken at most
  std::size_t maxFileSize;  // larger files are skipped
};

CorpusPart collectCorpusPart(const CorpusRule& rule);
// The stub from the build tree or $VORLUNE_STUB; empty when not found.
std::string findStub(std::string* path);
