/*
 * Sums the image as 16-bit words with end-around carry.
 */
#include "archive/pe_checksum.h"

std::uint32_t PeFileChecksum(const std::string& image, std::size_t checksumField) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < image.size(); i += 2) {
    // The loop steps by two, so `checksumField` must be even for exactly its four bytes to be
    // skipped.
    if (i >= checksumField && i < checksumField + 4) continue;
    std::uint32_t word = static_cast<std::uint8_t>(image[i]);
    // An odd last byte counts as a word with a zero high byte.
    if (i + 1 < image.size()) word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(image[i + 1])) << 8;
    sum += word;
    // Folds the carry back in: 0xFFFF + 2 = 0x10001 becomes 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + image.size());
}
