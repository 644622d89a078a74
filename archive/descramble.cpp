#include "archive/descramble.h"

void descramble(std::uint8_t* bytes, std::size_t length, std::uint32_t word) {
  // Byte i meets byte (i mod 4) of the word in little-endian order: the same
  // as XORing every complete 4-byte group as a number and the last 1 to 3
  // bytes with the word's low, second and third byte.
  const std::uint8_t pattern[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
  for (std::size_t i = 0; i < length; ++i) bytes[i] ^= pattern[i & 3];
}

void descramble(std::string* bytes, std::uint32_t word) {
  if (bytes == nullptr || bytes->empty()) return;
  descramble(reinterpret_cast<std::uint8_t*>(&(*bytes)[0]), bytes->size(), word);
}
