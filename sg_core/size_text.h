// Byte counts as short texts ("1023 bytes", "1.50 KB", "4.77 MB").
#pragma once

#include <cstdint>
#include <string>

// The unit is chosen before rounding, so a count just below a threshold
// keeps the smaller unit ("1024.00 KB" for 1 048 575 bytes).
std::string SizeText(std::int64_t bytes);
