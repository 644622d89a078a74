// Finding the .setup section in the PE headers of the executable file.
#pragma once

#include <cstdint>

#include "archive/image_reader.h"

// Where the .setup section and its header lie in the file.
struct SetupSection {
  std::uint16_t peHeaderOffset = 0;      // low half of e_lfanew (file offset 0x3C)
  std::uint16_t sectionCount = 0;        // NumberOfSections
  std::uint16_t optionalHeaderSize = 0;  // SizeOfOptionalHeader
  std::int32_t setupSectionIndex = 0;    // index of the .setup header in the section table
  std::int32_t setupHeaderOffset = 0;    // file offset of that 40-byte header
  std::uint32_t virtualAddress = 0;      // the section's VirtualAddress
  std::int32_t sectionRawSize = 0;       // SizeOfRawData
  std::int32_t sectionRawOffset = 0;     // PointerToRawData: the archive's file offset
};

// Result of findSetupSection when the file has no section named ".setup"
// (not a damaged archive: the program simply carries none).
constexpr int kNoSetupSection = -1;

// Walks the PE headers: 0 on success; kNoSetupSection; or the number of the
// corrupt-installer report (E43, E44, E9, E10). The section name is compared
// case-sensitively. Ends with the file positioned at the section's data.
int findSetupSection(ImageReader* file, SetupSection* out);

// The archive notice shown when no .setup section exists.
extern const char* const kNoArchiveNotice;
