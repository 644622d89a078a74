/*
 * Formats text in the manner of printf into a buffer of fixed size and returns the length the
 * whole text needs, even when only part of it fits. PrintFormat reads each directive into a Spec
 * and a Length, fetches the argument of the matching type and passes it on. Numbers are turned
 * into digits from right to left in a local buffer by putInteger or putFixed, and putField then
 * adds sign, zeros and padding. Every character goes through one Sink, which alone decides whether
 * it is stored.
 */
#include "sg_core/print_format.h"

#include <cstdint>
#include <cstring>

namespace {

// Collects the text: counts every character, stores those that fit.
struct Sink {
  char* out;
  std::size_t capacity;
  std::size_t length = 0;

  void put(char c) {
    // One byte is held back for the terminator: with capacity 4 and the text abcde, abc is stored
    // and length still reaches 5. A capacity of 0 stores nothing, so out is never touched.
    if (length + 1 < capacity) out[length] = c;
    ++length;
  }
  void put(const char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) put(text[i]);
  }
  void repeat(char c, int n) {
    // A zero or negative count writes nothing, so callers need not test it.
    for (; n > 0; --n) put(c);
  }
};

struct Spec {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
};

// Selects the type that va_arg reads; a wrong choice would also misplace the arguments that
// follow.
enum class Length { Default, Char, Short, Long, LongLong, Size, LongDouble };

// A field: sign or prefix, then zeros, then the digits, padded to the width.
void putField(Sink& sink, const Spec& spec, const char* prefix, int zeros, const char* body, std::size_t bodyLength) {
  std::size_t prefixLength = std::strlen(prefix);
  // With %8.5d, -42 has two digits, three zeros and a sign, so used is 6 and two blanks go in
  // front: "  -00042".
  int used = static_cast<int>(prefixLength + bodyLength) + zeros;
  int pad = spec.width > used ? spec.width - used : 0;
  if (!spec.left && !spec.zero) sink.repeat(' ', pad);
  sink.put(prefix, prefixLength);
  // Zero padding comes after the sign, so %05d of -42 gives -0042.
  if (!spec.left && spec.zero) sink.repeat('0', pad);
  sink.repeat('0', zeros);
  sink.put(body, bodyLength);
  if (spec.left) sink.repeat(' ', pad);
}

// Digits of `value` in `base`, written backwards from `end`; returns the start.
char* digitsOf(std::uint64_t value, unsigned base, bool upper, char* end) {
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* p = end;
  // The body runs at least once, so a value of zero yields the digit 0 and not an empty text.
  do {
    *--p = symbols[value % base];
    value /= base;
  } while (value != 0);
  return p;
}

void putInteger(Sink& sink, Spec spec, std::uint64_t magnitude, bool negative, char conversion) {
  unsigned base = conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X' || conversion == 'p') ? 16 : 10;
  // The longest case is a 64-bit value in octal, which takes 22 digits.
  char buffer[24];
  char* end = buffer + sizeof buffer;
  // Capitals are chosen for X and p; for decimal and octal the choice makes no difference.
  char* start = digitsOf(magnitude, base, conversion != 'x', end);
  std::size_t count = static_cast<std::size_t>(end - start);
  if (spec.precision == 0 && magnitude == 0) count = 0;  // "%.0d" of zero is empty
  const char* prefix = "";
  bool isSigned = conversion == 'd' || conversion == 'i';
  // Plus and space apply to signed conversions only; with both given, plus wins.
  if (isSigned) prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  if (spec.alternate && magnitude != 0 && conversion == 'x') prefix = "0x";
  if (spec.alternate && magnitude != 0 && conversion == 'X') prefix = "0X";
  int zeros = spec.precision > static_cast<int>(count) ? spec.precision - static_cast<int>(count) : 0;
  // The octal mark is a leading zero, added only when there is none yet: 8 gives 010, zero stays
  // 0, and a zero emptied by precision 0 becomes 0 again.
  if (spec.alternate && conversion == 'o' && zeros == 0 && (count == 0 || *start != '0')) zeros = 1;
  if (spec.precision >= 0) spec.zero = false;  // a precision replaces zero padding
  // The body starts at end - count and not at start, because count may have been set to 0 above.
  putField(sink, spec, prefix, zeros, end - count, count);
}

// Fixed-point text of a finite value with `precision` digits after the point.
void putFixed(Sink& sink, Spec spec, long double value) {
  // Negative zero does not compare below zero, but its reciprocal is minus infinity, so it still
  // gets its minus sign.
  bool negative = value < 0 || (value == 0 && 1 / value < 0);
  if (negative) value = -value;
  const char* sign = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  // Only NaN differs from itself, and infinity minus infinity is NaN, which differs from 0. Zero
  // padding is switched off so that the word is padded with blanks.
  if (value != value || value - value != 0) {  // NaN or infinity
    spec.zero = false;
    putField(sink, spec, sign, 0, value != value ? "nan" : "inf", 3);
    return;
  }
  int precision = spec.precision < 0 ? 6 : spec.precision;
  // Digits past the 19th are not kept: a precision beyond 18 is padded with
  // zeros, and so are integer parts too large for 64 bits.
  int kept = precision > 18 ? 18 : precision;
  // Powers of ten up to 10^18 are exact even in a double, so converting the scale to an integer
  // below loses nothing.
  long double scale = 1;
  for (int i = 0; i < kept; ++i) scale *= 10;

  char buffer[400];
  char* end = buffer + sizeof buffer;
  char* p = end;
  // The text is built from its right end, so the padding zeros come first: precision 20 writes two
  // of them and then 18 computed digits.
  for (int i = kept; i < precision && p > buffer + 40; ++i) *--p = '0';
  long double scaled = value * scale;
  if (scaled < 18446744073709551616.0L) {
    // Rounded half to even, as printf rounds a tie of the binary value.
    std::uint64_t whole = static_cast<std::uint64_t>(scaled);
    long double rest = scaled - static_cast<long double>(whole);
    // With precision 0, 2.5 stays at 2 because 2 is even, while 3.5 goes to 4. Rounding before the
    // split lets a carry reach the integer part: 9.999 with two digits becomes 1000, then 10 and
    // 00.
    if (rest > 0.5L || (rest == 0.5L && (whole & 1) != 0)) ++whole;
    std::uint64_t unit = static_cast<std::uint64_t>(scale);
    std::uint64_t integer = whole / unit;
    std::uint64_t fraction = whole % unit;
    // Running a fixed number of times keeps leading zeros of the fraction: 1.05 with two digits
    // has fraction 5 and is written as 05.
    for (int i = 0; i < kept; ++i) {
      *--p = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    // Precision 0 drops the point unless the # flag asks for it.
    if (precision > 0 || spec.alternate) *--p = '.';
    p = digitsOf(integer, 10, false, p);
  } else {
    // Beyond 64 bits the integer part keeps its first 19 or 20 digits and
    // the rest are written as zeros; a double has no more than 17 anyway.
    for (int i = 0; i < kept; ++i) *--p = '0';
    if (precision > 0 || spec.alternate) *--p = '.';
    int dropped = 0;
    for (; value >= 18446744073709551616.0L && p > buffer + 24; ++dropped) value /= 10;
    for (int i = 0; i < dropped; ++i) *--p = '0';
    p = digitsOf(static_cast<std::uint64_t>(value + 0.5L), 10, false, p);
  }
  // The sign is passed as the prefix, so %08.2f of -3.14 puts its zeros behind it: -0003.14.
  putField(sink, spec, sign, 0, p, static_cast<std::size_t>(end - p));
}

}  // namespace

// The arguments are consumed, so a caller that measures first and then writes needs a separate
// va_list for each pass.
int PrintFormat(char* out, std::size_t capacity, const char* format, std::va_list args) {
  Sink sink{out, capacity};
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      sink.put(*f);
      continue;
    }
    const char* conversionStart = f;
    Spec spec;
    // Flags may come in any order and repeat. A 0 here is always the flag, so the width starts at
    // the first other digit.
    for (++f;; ++f) {
      if (*f == '-') spec.left = true;
      else if (*f == '+') spec.plus = true;
      else if (*f == ' ') spec.space = true;
      else if (*f == '#') spec.alternate = true;
      else if (*f == '0') spec.zero = true;
      else break;
    }
    if (*f == '*') {
      spec.width = va_arg(args, int);
      // A negative width from an argument means left alignment with the positive width.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++f;
    } else {
      for (; *f >= '0' && *f <= '9'; ++f) spec.width = spec.width * 10 + (*f - '0');
    }
    if (*f == '.') {
      ++f;
      // A point without digits means precision 0, whereas a negative precision argument counts as
      // none given.
      spec.precision = 0;
      if (*f == '*') {
        spec.precision = va_arg(args, int);
        if (spec.precision < 0) spec.precision = -1;
        ++f;
      } else {
        for (; *f >= '0' && *f <= '9'; ++f) spec.precision = spec.precision * 10 + (*f - '0');
      }
    }
    // Has to follow the width, since a negative width argument can also set left.
    if (spec.left) spec.zero = false;

    Length length = Length::Default;
    switch (*f) {
      case 'h':
        length = f[1] == 'h' ? Length::Char : Length::Short;
        f += f[1] == 'h' ? 2 : 1;
        break;
      case 'l':
        length = f[1] == 'l' ? Length::LongLong : Length::Long;
        f += f[1] == 'l' ? 2 : 1;
        break;
      case 'j': length = Length::LongLong; ++f; break;
      case 'z':
      case 't': length = Length::Size; ++f; break;
      case 'L': length = Length::LongDouble; ++f; break;
      case 'I':
        if (f[1] == '6' && f[2] == '4') {
          length = Length::LongLong;
          f += 3;
        } else if (f[1] == '3' && f[2] == '2') {
          f += 3;
        } else {
          length = Length::Size;
          ++f;
        }
        break;
      default: break;
    }

    char conversion = *f;
    switch (conversion) {
      case '%': sink.put('%'); break;
      case 'c': {
        // A char arrives promoted to int. The length is passed as 1, so a zero character is
        // written and counted like any other.
        char c = static_cast<char>(va_arg(args, int));
        spec.zero = false;
        putField(sink, spec, "", 0, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        // A precision cuts the text, so %.3s of abcdef gives abc; the substitute for a null
        // pointer is cut the same way.
        std::size_t n = 0;
        while (text[n] && (spec.precision < 0 || n < static_cast<std::size_t>(spec.precision))) ++n;
        spec.zero = false;
        putField(sink, spec, "", 0, text, n);
        break;
      }
      case 'd':
      case 'i': {
        std::int64_t value;
        // Short and char arguments arrive as int, so they are read as int and then narrowed: %hd
        // of 70000 gives 4464.
        switch (length) {
          case Length::LongLong: value = va_arg(args, long long); break;
          case Length::Long: value = va_arg(args, long); break;
          case Length::Size: value = va_arg(args, std::ptrdiff_t); break;
          case Length::Short: value = static_cast<short>(va_arg(args, int)); break;
          case Length::Char: value = static_cast<signed char>(va_arg(args, int)); break;
          default: value = va_arg(args, int); break;
        }
        // Negating as unsigned also works for the most negative value, whose magnitude does not
        // fit a signed 64-bit integer.
        std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        putInteger(sink, spec, magnitude, value < 0, conversion);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        std::uint64_t value;
        switch (length) {
          case Length::LongLong: value = va_arg(args, unsigned long long); break;
          case Length::Long: value = va_arg(args, unsigned long); break;
          case Length::Size: value = va_arg(args, std::size_t); break;
          case Length::Short: value = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::Char: value = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          default: value = va_arg(args, unsigned); break;
        }
        putInteger(sink, spec, value, false, conversion);
        break;
      }
      case 'p': {
        // As the Windows C runtime writes pointers: all hex digits, capitals.
        std::uintptr_t value = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
        // Two digits per byte give a fixed width, so 1234 is written as 00001234 where pointers
        // have four bytes.
        spec.precision = static_cast<int>(2 * sizeof(void*));
        spec.alternate = false;
        putInteger(sink, spec, value, false, 'p');
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        // A float arrives as double. The e and g conversions share the fixed-point form of f.
        long double value = length == Length::LongDouble ? va_arg(args, long double) : va_arg(args, double);
        putFixed(sink, spec, value);
        break;
      }
      default:
        // %n, or a conversion this formatter does not know: the rest of the
        // arguments cannot be located, so the text ends with what came before.
        (void)conversionStart;
        // Stops on the last character so that the loop's own step lands on the terminator; the
        // directive itself is not written.
        f = conversionStart + std::strlen(conversionStart) - 1;
        break;
    }
  }
  // The terminator follows the text when it fits, otherwise it takes the last byte: five
  // characters with capacity 4 put it at index 3.
  if (capacity > 0) out[sink.length < capacity ? sink.length : capacity - 1] = '\0';
  return static_cast<int>(sink.length);
}
