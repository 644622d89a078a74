// Drive letters, drive types and free space.
#pragma once

#include <cstdint>

// Bits of DriveTypeBits.
enum : std::uint32_t {
  kDriveExists = 0x01,
  kDriveIsFixed = 0x02,
  kDriveRemovableMedia = 0x04,  // removable drives and CD-ROMs
  kDriveIsCdrom = 0x08,
  kDriveIsRamDisk = 0x10,
  kDriveIsNetwork = 0x20,
};

bool DriveExists(char letter);
// 0 for letters without a drive or of an unknown type.
std::uint32_t DriveTypeBits(char letter);
bool IsRemovableMedia(char letter);
// Free bytes on the volume and its size.
bool DiskSpace(char letter, std::int64_t& freeBytes, std::int64_t& totalBytes);
std::int64_t FreeSpace(char letter);    // -1 when unknown
std::int32_t ClusterSize(char letter);  // -1 when unknown
