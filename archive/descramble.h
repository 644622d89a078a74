// Scrambling of the settings block.
//
// The settings block is stored XORed with its own check word, repeated as a
// little-endian 4-byte pattern. This keeps its texts from standing in the
// executable as plain strings; it is no protection. Applying it twice gives
// back the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

void descramble(std::uint8_t* bytes, std::size_t length, std::uint32_t word);
void descramble(std::string* bytes, std::uint32_t word);
