// Drives of the fake machine: types, letters and free space.
#include <cctype>

#include "platform/fake/state.h"
#include "platform/files.h"

namespace plat {

using namespace fake::detail;

namespace {

// The drive a root ("C:\", "C:" or any path on it) names; 0 when none.
const fake::Drive* driveOf(const std::string& root, char* letter = nullptr) {
  char d = 0;
  // An empty root means the drive of the current folder. Text that does not start with a letter
  // and a colon, such as a network path, leaves d at 0 instead of falling back to that drive.
  if (root.empty())
    d = state().currentDir[0];
  else if (root.size() >= 2 && root[1] == ':' && std::isalpha(static_cast<unsigned char>(root[0])))
    d = root[0];
  // The lookup is by capital letter, so "c:\temp" finds the entry for 'C'.
  d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  if (letter) *letter = d;
  auto it = state().drives.find(d);
  return it == state().drives.end() ? nullptr : &it->second;
}

}  // namespace

std::uint32_t getDriveType(const std::string& root) {
  const fake::Drive* d = driveOf(root);
  return d ? d->type : kDriveNoRootDir;
}

std::uint32_t getLogicalDrives() {
  std::uint32_t bits = 0;
  // Bit 0 stands for A, so a machine with only C: gives 1 << 2 = 4. Keys must stay within 'A' to
  // 'Z' to keep the shift in range.
  for (auto& d : state().drives) bits |= 1u << (d.first - 'A');
  return bits;
}

bool getDiskFreeSpaceEx(const std::string& root, std::uint64_t* freeToCaller, std::uint64_t* total,
                        std::uint64_t* totalFree, bool* available) {
  bool present = !functionMissing("GetDiskFreeSpaceExA");
  // Set before any failure return, so a caller can tell a missing function from a failed query.
  if (available) *available = present;
  if (!present) return fail(kErrorCallNotImplemented);
  if (injected("getDiskFreeSpaceEx", root)) return false;
  const fake::Drive* d = driveOf(root);
  if (!d) return fail(kErrorPathNotFound);
  if (freeToCaller) *freeToCaller = d->freeBytes;
  if (total) *total = d->totalBytes;
  if (totalFree) *totalFree = d->freeBytes;
  return true;
}

bool getDiskFreeSpace(const std::string& root, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                      std::uint32_t* freeClusters, std::uint32_t* totalClusters) {
  if (injected("getDiskFreeSpace", root)) return false;
  const fake::Drive* d = driveOf(root);
  if (!d) return fail(kErrorPathNotFound);
  std::uint64_t cluster = static_cast<std::uint64_t>(d->sectorsPerCluster) * d->bytesPerSector;
  // A zero sector or cluster size must stop here, before the divisions below.
  if (cluster == 0) return fail(kErrorNotReady);
  // Counts beyond 32 bits stick at the maximum instead of wrapping: 2 TiB in 512-byte clusters is
  // 4294967296, reported as 4294967295.
  auto clamp = [](std::uint64_t v) { return static_cast<std::uint32_t>(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v); };
  if (sectorsPerCluster) *sectorsPerCluster = d->sectorsPerCluster;
  if (bytesPerSector) *bytesPerSector = d->bytesPerSector;
  if (freeClusters) *freeClusters = clamp(d->freeBytes / cluster);
  if (totalClusters) *totalClusters = clamp(d->totalBytes / cluster);
  return true;
}

}  // namespace plat
