// Byte counts as short texts for messages such as the disk-space warning.
#include "sg_core/size_text.h"

#include <cstdio>

std::string SizeText(std::int64_t bytes) {
  char buffer[64];
  if (bytes < 1024) {
    // Negative counts land here too and print as plain numbers.
    std::snprintf(buffer, sizeof buffer, "%d bytes", static_cast<int>(static_cast<std::int32_t>(bytes)));
    return buffer;
  }
  static const struct {
    std::int64_t limit;  // exclusive upper bound of the unit
    double unit;
    const char* format;
  } kUnits[] = {
      {1ll << 20, 1024.0, "%.2f KB"},
      {1ll << 30, 1048576.0, "%.2f MB"},
      {1ll << 40, 1073741824.0, "%.2f GB"},
  };
  for (const auto& u : kUnits) {
    if (bytes < u.limit) {
      std::snprintf(buffer, sizeof buffer, u.format, static_cast<double>(bytes) / u.unit);
      return buffer;
    }
  }
  std::snprintf(buffer, sizeof buffer, "%.2f TB", static_cast<double>(bytes) / 1099511627776.0);
  return buffer;
}
