// The installer's own vsnprintf. The executable carries this one instead of
// the C runtime's C99 printf (whose floating-point conversion alone is some
// 25 KB); the conversions are those the installer's texts use.
#pragma once

#include <cstdarg>
#include <cstddef>

// vsnprintf's contract: writes at most capacity - 1 characters and a
// terminating zero (nothing when capacity is 0; `out` may then be null) and
// returns the length the whole text has, so that a caller can measure first.
//
// Conversions: d i u o x X c s p f F e E g G and %%, with the flags - + space
// # 0, a width and a precision (numbers or *), and the length modifiers
// hh h l ll j z t L, I, I32 and I64. %e and %g are written as %f is (the
// installer never asks for them). Floating-point digits are rounded from an
// 80-bit product, which matches a correctly rounded printf for the short
// precisions the installer uses; %n is not supported and ends the text
// there, as does an unknown conversion.
int PrintFormat(char* out, std::size_t capacity, const char* format, std::va_list args);
