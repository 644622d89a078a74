// Adding the .setup section to a copy of the installer executable.
//
// The section is appended so that the Windows loader maps it like any other
// section: its raw data starts at the end of the file (aligned to
// FileAlignment), its VirtualAddress follows the last section (aligned to
// SectionAlignment), and the file header and optional header count it.
//
// Its raw size is padded to a multiple of SectionAlignment and its
// VirtualSize equals that raw size. The uninstaller image is made by taking
// the section out again and subtracting SizeOfRawData from SizeOfImage and
// SizeOfInitializedData; with this padding the result is exactly the
// stub's original SizeOfImage, so the uninstaller is a valid image for the
// loader too, not only for lenient ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace builder {

constexpr char kSetupSectionName[] = ".setup";
// Initialized data, readable.
constexpr std::uint32_t kSetupSectionCharacteristics = 0x40000040u;

// Offsets of the PE fields involved, from the start of the file.
struct PeInfo {
  std::uint32_t peHeaderOffset = 0;   // e_lfanew
  std::uint16_t sectionCount = 0;
  std::uint16_t optionalHeaderSize = 0;
  std::uint32_t sectionTableOffset = 0;
  std::uint32_t sectionAlignment = 0;
  std::uint32_t fileAlignment = 0;
  std::uint32_t sizeOfImage = 0;
  std::uint32_t sizeOfHeaders = 0;
  std::uint32_t sizeOfInitializedData = 0;
};

// Where the new section went.
struct SetupSectionPlacement {
  std::uint32_t headerOffset = 0;    // file offset of its 40-byte header
  std::uint32_t rawOffset = 0;       // PointerToRawData: the archive's file offset
  std::uint32_t rawSize = 0;         // SizeOfRawData (= VirtualSize)
  std::uint32_t virtualAddress = 0;
};

// Reads the PE headers of `image`; false with a message when it is no PE
// image this builder can extend.
bool readPeInfo(const std::string& image, PeInfo* info, std::string* error);

// Writes into *out a copy of `stub` with the section data appended as the
// `.setup` section (zero-padded as described above). The data is given in
// parts, joined in order, so a large part is copied once, straight into
// the image. Fails with a message, leaving *out empty, when the stub is no
// usable PE image, already has a `.setup` section, or its header area has
// no room for another section header.
bool addSetupSection(const std::string& stub, std::initializer_list<std::string_view> sectionParts,
                     std::string* out, SetupSectionPlacement* placement, std::string* error);

// File offset of the optional header's CheckSum field.
std::size_t peChecksumOffset(const PeInfo& info);

// The PE file checksum of `image` (16-bit folded sum of its words with the
// CheckSum field counted as zero, plus the file length), written into the
// CheckSum field. Call it on the final bytes.
void writePeChecksum(const PeInfo& info, std::string& image);

}  // namespace builder
