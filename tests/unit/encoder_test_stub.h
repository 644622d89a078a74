// A small but complete PE32 executable image for the writer tests: DOS
// header, COFF header, a full optional header with alignments and sizes,
// and a section table whose sections are laid out as a linker would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_stub {

inline void put(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
inline std::uint32_t get(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

struct Options {
  int sections = 3;
  std::uint32_t peOffset = 0x80;
  std::uint32_t fileAlignment = 0x200;
  std::uint32_t sectionAlignment = 0x1000;
  std::uint32_t sizeOfHeaders = 0x400;
  std::size_t trailing = 0;  // bytes appended behind the last section (unaligned end)
};

constexpr std::uint32_t kOptionalHeaderSize = 0xE0;
constexpr std::uint32_t kInitializedData = 0x3000;

inline std::size_t tableOffset(const Options& o) { return o.peOffset + 24 + kOptionalHeaderSize; }

inline std::string make(const Options& o = Options()) {
  static const char* kNames[] = {".text", ".data", ".rdata", ".bss", ".idata", ".rsrc", ".reloc", ".tls"};
  std::string b(o.sizeOfHeaders, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  put(b, 0x3C, o.peOffset, 4);
  b.replace(o.peOffset, 4, std::string("PE\0\0", 4));
  put(b, o.peOffset + 4, 0x14C, 2);  // i386
  put(b, o.peOffset + 6, static_cast<std::uint32_t>(o.sections), 2);
  put(b, o.peOffset + 20, kOptionalHeaderSize, 2);
  put(b, o.peOffset + 22, 0x0102, 2);
  const std::size_t opt = o.peOffset + 24;
  put(b, opt, 0x10B, 2);
  put(b, opt + 8, kInitializedData, 4);
  put(b, opt + 28, 0x400000, 4);  // ImageBase
  put(b, opt + 32, o.sectionAlignment, 4);
  put(b, opt + 36, o.fileAlignment, 4);
  put(b, opt + 60, o.sizeOfHeaders, 4);
  put(b, opt + 68, 2, 2);  // GUI subsystem
  put(b, opt + 92, 16, 4);
  std::uint32_t va = o.sectionAlignment;
  for (int i = 0; i < o.sections; ++i) {
    const std::size_t h = tableOffset(o) + 40 * static_cast<std::size_t>(i);
    const std::uint32_t rawSize = o.fileAlignment * static_cast<std::uint32_t>(i + 1);
    const std::uint32_t virtualSize = rawSize - 17;
    b.replace(h, std::string(kNames[i % 8]).size(), kNames[i % 8]);
    put(b, h + 8, virtualSize, 4);
    put(b, h + 12, va, 4);
    put(b, h + 16, rawSize, 4);
    put(b, h + 20, static_cast<std::uint32_t>(b.size()), 4);
    put(b, h + 36, 0x40000040, 4);
    for (std::uint32_t k = 0; k < rawSize; ++k) b.push_back(static_cast<char>((k * 7 + i) & 0xFF));
    va += (virtualSize + o.sectionAlignment - 1) / o.sectionAlignment * o.sectionAlignment;
  }
  put(b, opt + 56, va, 4);  // SizeOfImage: the end of the last section, aligned
  b += std::string(o.trailing, '\x5A');
  return b;
}

}  // namespace test_stub
