/*
 * Turns a byte count into short text by dividing by 1024 until a unit fits, with one decimal
 * unless the value is whole, so 1536 gives "1.5 KiB".
 */
#include "builder/byte_units.h"

#include <cstdio>

namespace builder {

std::string readableBytes(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  // The bound keeps the index inside kUnits: 2^51 bytes stops at "2048 TiB".
  while (value >= 1024.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  // Whole numbers stay whole: a limit of exactly 1 GiB reads "1 GiB".
  if (value == static_cast<double>(static_cast<std::uint64_t>(value)))
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), kUnits[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace builder
