#include "sg_core/drives.h"

#include <string>

#include "platform/files.h"
#include "platform/system.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
std::string rootOf(char letter) { return std::string(1, letter) + ":\\"; }

}  // namespace

// A drive of unknown type exists here, while DriveTypeBits gives 0 for it.
bool DriveExists(char letter) {
  return isAsciiLetter(letter) && plat::getDriveType(rootOf(letter)) != plat::kDriveNoRootDir;
}

std::uint32_t DriveTypeBits(char letter) {
  if (!isAsciiLetter(letter)) return 0;
  switch (plat::getDriveType(rootOf(letter))) {
    case plat::kDriveRemovable: return kDriveExists | kDriveRemovableMedia;
    case plat::kDriveFixed: return kDriveExists | kDriveIsFixed;
    case plat::kDriveRemote: return kDriveExists | kDriveIsNetwork;
    // A CD-ROM yields 0x01 + 0x04 + 0x08 = 0x0D, so IsRemovableMedia is true for it as well.
    case plat::kDriveCdrom: return kDriveExists | kDriveRemovableMedia | kDriveIsCdrom;
    case plat::kDriveRamdisk: return kDriveExists | kDriveIsRamDisk;
    default: return 0;
  }
}

bool IsRemovableMedia(char letter) { return (DriveTypeBits(letter) & kDriveRemovableMedia) != 0; }

// The two results are written only on success.
bool DiskSpace(char letter, std::int64_t& freeBytes, std::int64_t& totalBytes) {
  if (!isAsciiLetter(letter)) return false;
  const std::string root = rootOf(letter);
  std::uint64_t freeToCaller = 0, total = 0, totalFree = 0;
  bool available = false;
  if (plat::getDiskFreeSpaceEx(root, &freeToCaller, &total, &totalFree, &available)) {
    // This is the free space of the whole volume, not the share open to the caller, which a quota
    // can make smaller.
    freeBytes = static_cast<std::int64_t>(totalFree);
    totalBytes = static_cast<std::int64_t>(total);
    return true;
  }
  // A genuine failure ends here; the older call is tried only when the newer one is absent or not
  // implemented.
  if (available && plat::getLastError() != plat::kErrorCallNotImplemented) return false;
  // Older systems: clusters of sectors, good up to 2 GiB volumes.
  std::uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!plat::getDiskFreeSpace(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) return false;
  // Widened to 64 bits before multiplying. With 8 sectors of 512 bytes a cluster is 4096 bytes, so
  // 1000 free clusters give 4096000.
  const std::int64_t cluster = std::int64_t{sectorsPerCluster} * bytesPerSector;
  freeBytes = freeClusters * cluster;
  totalBytes = totalClusters * cluster;
  return true;
}

std::int64_t FreeSpace(char letter) {
  std::int64_t freeBytes = 0, totalBytes = 0;
  return DiskSpace(letter, freeBytes, totalBytes) ? freeBytes : -1;
}

std::int32_t ClusterSize(char letter) {
  if (!isAsciiLetter(letter)) return -1;
  std::uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!plat::getDiskFreeSpace(rootOf(letter), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return -1;
  return static_cast<std::int32_t>(sectorsPerCluster * bytesPerSector);
}
