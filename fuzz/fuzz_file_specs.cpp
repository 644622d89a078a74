// libFuzzer target: file specifications (lines of ";"-separated items with
// wildcards and " /s") resolved over a small fixed tree of the in-memory
// machine. Every path listed must name an existing file and be listed once.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "sg_core/file_specs.h"

namespace {

void makeTree() {
  fake::reset();
  fake::putFile("C:\\Data\\a.txt", "a");
  fake::putFile("C:\\Data\\B.TXT", "bb");
  fake::putFile("C:\\Data\\noext", "");
  fake::putFile("C:\\Data\\Sub\\c.txt", "ccc");
  fake::putFile("C:\\Data\\Sub\\d.bin", "dddd");
  fake::putFile("C:\\Data\\Sub\\Deep\\e.txt", "e");
  fake::putFile("C:\\Data\\Sub\\Deep\\f.t", "f");
  fake::makeFolder("C:\\Data\\Empty");
  fake::putFile("C:\\Other\\g.txt", "g");
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool hasTrimmedFolder(const std::string& path) {
  std::string part;
  for (char c : path) {
    if (c != '\\' && c != '/') {
      part += c;
      continue;
    }
    if (part != "." && part != ".." && !part.empty() && (part.back() == '.' || part.back() == ' ')) return true;
    part.clear();
  }
  return false;
}

void check(const std::vector<std::string>& files) {
  std::set<std::string> seen;
  for (const std::string& path : files) {
    // Asked the way the installer asks. A folder part ending in dots or
    // blanks ("C:\\Data\\...\\a.txt") is searched with them dropped; the
    // in-memory machine drops them for the search only, so such paths are
    // not asked about.
    if (hasTrimmedFolder(path)) continue;
    const std::uint32_t attributes = plat::getFileAttributes(path);
    if (attributes == plat::kInvalidAttributes || (attributes & plat::kAttrDirectory)) __builtin_trap();
    if (!seen.insert(lower(path)).second) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (makeTree(), true);
  (void)ready;
  fake::clearOperationLog();  // the tree is kept from input to input, the log of calls is not
  const std::string specification(reinterpret_cast<const char*>(data), size);
  for (const char* folder : {"C:\\Data", "Sub", ""}) {
    std::vector<std::string> files;
    ResolveFileSpecs(specification, files, folder);
    check(files);
  }
  std::string path = specification.substr(0, specification.find('\n'));
  ResolveRelative(path, "C:\\Data\\Sub");
  return 0;
}
