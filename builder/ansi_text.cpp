/*
 * Converts text between UTF-8 and code page 1252 by way of code points. utf8ToAnsi decodes one
 * sequence at a time and maps it through toByte; ansiToUtf8 goes back through ansiCodePoint and
 * appendUtf8. Both directions share the kHigh table, so a change there affects them alike.
 * Conversion to ANSI is strict and fails as a whole, while the reverse puts a replacement
 * character where the page has a hole.
 */
#include "builder/ansi_text.h"

#include <cstdint>
#include <cstdio>

namespace builder {

namespace {

// Code points of bytes 0x80-0x9F in code page 1252 (0 where the page has a
// hole); every other byte stands for the code point of the same value.
const std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points 0x80 to 0x9F are not copied straight through, because those byte values belong to
// other characters in this page: U+0085 goes on to the table, isn't found and is refused, while
// U+20AC is found at index 0 and becomes byte 0x80.
bool toByte(std::uint32_t cp, char* out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    *out = static_cast<char>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == cp) {
      *out = static_cast<char>(0x80 + i);
      return true;
    }
  return false;
}

}  // namespace

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
void appendUtf8(std::uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool utf8ToAnsi(const std::string& utf8, std::string* ansi, std::string* error) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    // The number of continuation bytes follows from the lead byte's top bits; -1 marks a byte that
    // cannot start a sequence.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Refuses a sequence cut off by the end of the text, so the loop below may index freely: with
    // 3 bytes, a two-byte lead at index 2 gives 3 >= 3. The added 1 lets a plain ASCII byte always
    // pass.
    if (extra < 0 || i + extra >= utf8.size() + (extra == 0 ? 1 : 0)) {
      if (error) *error = "the text is not valid UTF-8";
      return false;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    std::uint32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<std::uint8_t>(utf8[i + k]);
      if ((c >> 6) != 2) {
        if (error) *error = "the text is not valid UTF-8";
        return false;
      }
      cp = cp << 6 | (c & 0x3F);
    }
    char byte;
    if (!toByte(cp, &byte)) {
      if (error) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "character U+%04X has no code page 1252 form", static_cast<unsigned>(cp));
        *error = buf;
      }
      return false;
    }
    out += byte;
    i += static_cast<std::size_t>(extra) + 1;
  }
  // Swapped in only at the end, so *ansi keeps its old content on failure.
  ansi->swap(out);
  return true;
}

std::uint32_t ansiCodePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

std::string ansiToUtf8(const std::string& ansi) {
  std::string out;
  for (char c : ansi) {
    const std::uint32_t cp = ansiCodePoint(static_cast<unsigned char>(c));
    // 0xFFFD is Unicode's replacement character. A genuine zero byte also has code point 0 and so
    // comes out as U+FFFD.
    appendUtf8(cp != 0 ? cp : 0xFFFD, out);
  }
  return out;
}

}  // namespace builder
