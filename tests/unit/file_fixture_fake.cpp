// The shared file-layer cases on the fake machine.
#include <vector>

#include "platform/fake/fake.h"
#include "sg_core/paths.h"
#include "tests/shared/file_fixture.h"

namespace filefixture {
namespace {

// Runs the shared file-layer cases against the fake machine. BeginScratch must come first, as it
// resets the machine and makes this folder.
const char kScratch[] = "C:\\Scratch";
std::vector<plat::Handle> held;

// sizeof counts the closing zero, so it is 11 for these 10 characters. "C:\Scratch\a" passes,
// while "C:\Scratch\" is too short and "C:\Scratch2\a" has no backslash at index 10.
bool inScratch(const std::string& path) {
  return path.size() > sizeof kScratch && EqualsIgnoringCase(path.substr(0, sizeof kScratch - 1), kScratch) &&
         path[sizeof kScratch - 1] == '\\';
}

std::string plainPath(std::string path) {
  std::size_t start = 0;
  if (path.compare(0, 4, "\\??\\") == 0) start = 4;
  while (start < path.size() && path[start] == '!') ++start;
  return path.substr(start);
}

}  // namespace

std::string BeginScratch() {
  fake::reset();
  // Dropped without release, since the handles belonged to the machine just reset.
  held.clear();
  fake::makeFolder(kScratch);
  return kScratch;
}

void EndScratch() {
  for (plat::Handle h : held) fake::release(h);
  held.clear();
}

bool ReadOnlyIsEnforced() { return true; }

void HoldOpenElsewhere(const std::string& path) { held.push_back(fake::holdOpen(path, 0)); }

std::vector<std::pair<std::string, std::string>> PendingAtRestart() {
  std::vector<std::pair<std::string, std::string>> pending;
  for (const fake::PendingRename& op : fake::pendingRenames()) {
    std::string from = plainPath(op.from), to = plainPath(op.to);
    // Only the source is tested, because a deletion has an empty target.
    if (inScratch(from)) pending.emplace_back(from, to);
  }
  return pending;
}

}  // namespace filefixture
