// A minimal PE file for the tests of the section finder and the uninstaller
// image: a DOS header with e_lfanew, a COFF header, an optional header with
// SizeOfInitializedData and SizeOfImage, a section table and the sections'
// raw data, plus bytes appended behind the last section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synthetic_pe {

struct Section {
  std::string name;  // up to 8 bytes
  std::string raw;   // the section's data
  std::uint32_t virtualAddress = 0;
};

struct Layout {
  std::uint16_t peOffset = 0x80;
  std::uint16_t optionalHeaderSize = 0xE0;
  std::uint32_t fileAlignment = 0x200;
  std::string appended;  // bytes behind the last section's data
};

struct Pe {
  std::string bytes;
  std::int64_t tableOffset = 0;
  std::vector<std::int64_t> rawOffsets;  // PointerToRawData of each section
};

inline void put16(std::string* s, std::int64_t at, std::uint32_t v) {
  (*s)[at] = static_cast<char>(v);
  (*s)[at + 1] = static_cast<char>(v >> 8);
}
inline void put32(std::string* s, std::int64_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}
inline std::uint32_t get32(const std::string& s, std::int64_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}
inline std::uint16_t get16(const std::string& s, std::int64_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

constexpr std::uint32_t kInitializedData = 0x00123400;
constexpr std::uint32_t kSizeOfImage = 0x00F00000;

inline Pe make(const std::vector<Section>& sections, const Layout& layout = Layout()) {
  Pe pe;
  pe.tableOffset = layout.peOffset + 24 + layout.optionalHeaderSize;
  // The bytes behind the section table are given a recognisable pattern, so
  // that moving them into the freed slot can be checked.
  const std::int64_t headersEnd = pe.tableOffset + 40 * static_cast<std::int64_t>(sections.size()) + 200;
  const std::int64_t align = layout.fileAlignment;
  std::int64_t offset = (headersEnd + align - 1) / align * align;
  std::string& b = pe.bytes;
  b.assign(static_cast<std::size_t>(offset), '\0');
  for (std::int64_t i = pe.tableOffset; i < headersEnd; ++i) b[i] = static_cast<char>(0xA0 + i % 37);
  b[0] = 'M';
  b[1] = 'Z';
  put16(&b, 0x3C, layout.peOffset);
  b.replace(layout.peOffset, 4, std::string("PE\0\0", 4));
  put16(&b, layout.peOffset + 6, static_cast<std::uint32_t>(sections.size()));
  put16(&b, layout.peOffset + 20, layout.optionalHeaderSize);
  if (layout.peOffset + 84 <= static_cast<std::int64_t>(b.size())) {
    put32(&b, layout.peOffset + 32, kInitializedData);
    put32(&b, layout.peOffset + 80, kSizeOfImage);
  }
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::int64_t h = pe.tableOffset + 40 * static_cast<std::int64_t>(i);
    b.replace(h, 40, std::string(40, '\0'));
    b.replace(h, sections[i].name.size(), sections[i].name);
    put32(&b, h + 8, static_cast<std::uint32_t>(sections[i].raw.size()));
    put32(&b, h + 12, sections[i].virtualAddress);
    put32(&b, h + 16, static_cast<std::uint32_t>(sections[i].raw.size()));
    put32(&b, h + 20, static_cast<std::uint32_t>(b.size()));
    pe.rawOffsets.push_back(static_cast<std::int64_t>(b.size()));
    b += sections[i].raw;
  }
  b += layout.appended;
  return pe;
}

// Sections .text, .data, .rsrc with the given extra ones inserted at `at`.
inline std::vector<Section> standardSections(const std::vector<Section>& extra, std::size_t at) {
  std::vector<Section> s = {{".text", std::string(0x400, 'T'), 0x1000},
                            {".data", std::string(0x200, 'D'), 0x2000},
                            {".rsrc", std::string(0x200, 'R'), 0x3000}};
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
  return s;
}

}  // namespace synthetic_pe
