// The archive's additive 32-bit checksum.
//
// One checksum guards every part of a setup archive: the unpacked settings
// block (whose checksum doubles as its scrambling word), the executable's
// bytes before the archive, the data area, its chunks and each file. The
// builder and the installer must agree on the seed, or every archive the
// builder writes would look damaged to the installer.
#pragma once

#include <cstdint>
#include <string>

// Starting value of every ArchiveChecksum: 0x7E3B19C5. Any fixed non-zero
// value would do; it is part of the archive format and must never change.
constexpr std::uint32_t ChecksumSeed = 0x7E3B19C5u;

// ChecksumSeed, plus every complete little-endian 32-bit word (wrapping),
// plus each of the 1 to 3 trailing bytes as a signed 8-bit value, plus the
// length. An absent start or a length <= 0 gives ChecksumSeed.
std::uint32_t ArchiveChecksum(const void* start, std::int64_t length);
std::uint32_t ArchiveChecksum(const std::string& bytes);
