// The printf family of the installer executable. mingw's C++ headers route
// snprintf and vsnprintf to the runtime's own C99 printf, which brings its
// floating-point conversion (gdtoa) and wide-character handling along, some
// 25 KB. Defined here, the name is found before the runtime library is
// searched, and every formatted text of the installer goes through
// PrintFormat instead (tests/shared/print_format_cases.cpp: the conversions
// it supports, under Wine as natively).
#include <cstdarg>
#include <cstddef>

#include "sg_core/print_format.h"

extern "C" int __mingw_vsnprintf(char* out, std::size_t capacity, const char* format, std::va_list args) {
  return PrintFormat(out, capacity, format, args);
}
