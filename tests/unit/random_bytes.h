// Seeded noise for the packing tests: bytes no encoder can shorten, the
// same on every run and every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

inline std::string randomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}
