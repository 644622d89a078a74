// The PE file checksum of an executable image.
//
// Both the builder (for the setup it writes) and the installer (for the
// uninstaller it derives from itself) fill in the optional header's CheckSum
// field, so the one definition lives in the format code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Offset of the CheckSum field from the PE signature (the same in PE32 and
// PE32+).
constexpr std::size_t kPeChecksumField = 24 + 64;

// The 16-bit folded sum of the image's little-endian words, the four bytes
// at `checksumField` counted as zero, plus the image length.
std::uint32_t PeFileChecksum(const std::string& image, std::size_t checksumField);
