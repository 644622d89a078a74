// The installer's own vsnprintf against the texts a C99 printf writes: each
// case is checked against its literal text and against the C library of the
// program running the cases (glibc natively, mingw's printf under Wine).
#include "sg_core/print_format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both results of one format call, the texts and the returned lengths, kept side by side so that a
// case can compare them after both writers have run.
struct Written {
  std::string ours;
  std::string library;
  int ourLength;
  int libraryLength;
};

// Runs the same format and arguments through PrintFormat and the C library's vsnprintf. Both
// buffers hold 512 bytes, so a case has to stay below that length to be compared in full.
Written writeBoth(const char* format, ...) {
  char ours[512];
  char library[512];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The copy has to be taken before PrintFormat runs: a va_list that a callee has read from can't
  // be read again, so vsnprintf needs a list of its own.
  va_copy(again, args);
  Written w;
  w.ourLength = PrintFormat(ours, sizeof ours, format, args);
  w.libraryLength = std::vsnprintf(library, sizeof library, format, again);
  va_end(again);
  va_end(args);
  w.ours = ours;
  w.library = library;
  return w;
}

// Returns what PrintFormat leaves in a buffer of the given capacity and stores its return value in
// `length`. The capacity must not exceed the 64 bytes of `buffer`; 0 is passed on together with a
// null pointer.
std::string ours(std::size_t capacity, int* length, const char* format, ...) {
  char buffer[64];
  // With every byte preset to '#', the zero that ends the returned string has to come from
  // PrintFormat.
  std::memset(buffer, '#', sizeof buffer);
  std::va_list args;
  va_start(args, format);
  *length = PrintFormat(capacity ? buffer : nullptr, capacity, format, args);
  va_end(args);
  // At capacity 0 the buffer still holds nothing but '#' without a terminating zero, so it must
  // not be read as a string.
  return capacity ? std::string(buffer) : std::string();
}

TEST(PrintFormat, ConversionsMatchTheCLibrary) {
  const char* nothing = nullptr;
  // The array initialiser already makes all the calls; the loop below only compares. Among the
  // rounding cases 0.125 and 0.375 are exact ties in binary and go to the even digit, 0.12 and
  // 0.38, while 2.675 is stored slightly below its decimal value and gives 2.67.
  struct Case {
    const char* expected;
    Written written;
  } cases[] = {
      {"plain text, 100%", writeBoth("plain text, 100%%")},
      {"FATAL ERROR - Setup", writeBoth("FATAL ERROR - %s", "Setup")},
      {"[  ab][ab  ][a]", writeBoth("[%4s][%-4s][%.1s]", "ab", "ab", "abc")},
      {"[x][  y][z ]", writeBoth("[%c][%3c][%-2c]", 'x', 'y', 'z')},
      {"0 -1 2147483647 -2147483648", writeBoth("%d %i %d %d", 0, -1, 2147483647, -2147483647 - 1)},
      {"[   42][42   ][00042][+42][ 42][-0042]", writeBoth("[%5d][%-5d][%05d][%+d][% d][%05d]", 42, 42, 42, 42, 42, -42)},
      {"[  007][][0]", writeBoth("[%5.3d][%.0d][%d]", 7, 0, 0)},
      {"4294967295 0 FFFFFFFF ffff 17 0x1f 0X1F 017", writeBoth("%u %u %X %x %o %#x %#X %#o", 4294967295u, 0u,
                                                               0xFFFFFFFFu, 0xFFFFu, 15u, 31u, 31u, 15u)},
      {"0000ABCD 0409", writeBoth("%08X %04x", 0xABCDu, 0x409u)},
      {"00000409", writeBoth("%08lx", static_cast<unsigned long>(0x409))},
      {"-9223372036854775808 18446744073709551615 2026 0042",
       writeBoth("%lld %llu %lld %04lld", -9223372036854775807ll - 1, 18446744073709551615ull, 2026ll, 42ll)},
      {"5 -3", writeBoth("%zu %td", static_cast<std::size_t>(5), static_cast<std::ptrdiff_t>(-3))},
      {"[   7][7   ][ab]", writeBoth("[%*d][%-*d][%.*s]", 4, 7, 4, 7, 2, "abcd")},
      {"-1 255 -1 65535", writeBoth("%hhd %hhu %hd %hu", 255, 255, 65535, 65535)},
      {"Installer version: 5.0", writeBoth("Installer version: %.1f", 5.0)},
      {"1.00 KB 1.50 KB 4.77 MB 1024.00 KB", writeBoth("%.2f KB %.2f KB %.2f MB %.2f KB", 1.0, 1.5,
                                                       5000000 / 1048576.0, 1048575 / 1024.0)},
      {"0.12 0.38 2.67 1.00 2", writeBoth("%.2f %.2f %.2f %.2f %.0f", 0.125, 0.375, 2.675, 1.005, 2.5)},
      {"3.141593 -0.500000 -0.0 0.000", writeBoth("%f %f %.1f %.3f", 3.14159265, -0.5, -0.0, 0.0004)},
      {"[  1.5][1.5  ][001.5][+1.5] 2.", writeBoth("[%5.1f][%-5.1f][%05.1f][%+.1f] %#.0f", 1.5, 1.5, 1.5, 1.5, 2.0)},
      {"123456789012.25 1e+20 as 100000000000000000000.0",
       writeBoth("%.2f 1e+20 as %.1f", 123456789012.25, 1e20)},
      {"(null)", writeBoth("%s", nothing)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.written.ours, c.expected);
    EXPECT_EQ(c.written.ours, c.written.library) << c.expected;
    EXPECT_EQ(c.written.ourLength, c.written.libraryLength) << c.expected;
  }
}

// The capacity includes the terminating zero: 5 leaves room for the four characters "Requ", and 1
// for the zero alone.
TEST(PrintFormat, CutsToTheCapacityAndMeasures) {
  struct Case {
    std::size_t capacity;
    const char* text;  // what the buffer holds afterwards
  } cases[] = {{0, ""}, {1, ""}, {5, "Requ"}, {64, "Requested size = 12"}};
  for (const Case& c : cases) {
    // -1 is no possible text length, so a call that left it unchanged would fail the check for 19.
    int length = -1;
    EXPECT_EQ(ours(c.capacity, &length, "Requested size = %u", 12u), c.text) << c.capacity;
    EXPECT_EQ(length, 19) << c.capacity;  // always the length of the whole text
  }
}

// These forms are held against literal texts only, because C libraries disagree about them.
TEST(PrintFormat, WindowsFormsAndUnknownConversions) {
  int length = 0;
  // The Windows C runtime's length prefixes (glibc reads "%I" differently).
  EXPECT_EQ(ours(64, &length, "%I64d %I64u %I32d %Iu", -12345678901ll, 12345678901ull, -5,
                 static_cast<std::size_t>(7)),
            "-12345678901 12345678901 -5 7");
  // Pointers as the Windows C runtime writes them: every hex digit, capitals.
  EXPECT_EQ(ours(64, &length, "%p", reinterpret_cast<void*>(0xBEEF)),
            sizeof(void*) == 4 ? "0000BEEF" : "000000000000BEEF");
  // An unknown conversion ends the text: its arguments cannot be located.
  EXPECT_EQ(ours(64, &length, "a%qb%d", 1), "a");
  // Neither the "b" behind the unknown conversion nor the later %d counts towards the length.
  EXPECT_EQ(length, 1);
}

}  // namespace
