// Project files are UTF-8; the installer shows 8-bit ANSI text (Windows code
// page 1252, the page of the shipped languages). Texts are converted once,
// when the project is read, so that everything stored in a setup is ANSI.
#pragma once

#include <cstdint>
#include <string>

namespace builder {

// Converts UTF-8 to code page 1252. False, with the offending character in
// `error`, when the text is not valid UTF-8 or holds a character the code
// page lacks.
bool utf8ToAnsi(const std::string& utf8, std::string* ansi, std::string* error);

// The character a code page 1252 byte stands for; 0 for the five bytes the
// page leaves undefined.
std::uint32_t ansiCodePoint(unsigned char byte);

// The reverse, for messages and tests.
std::string ansiToUtf8(const std::string& ansi);

// Appends one code point (up to U+10FFFF) as UTF-8.
void appendUtf8(std::uint32_t cp, std::string& out);

}  // namespace builder
