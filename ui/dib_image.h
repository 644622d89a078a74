// An in-memory device-independent bitmap: a Windows BMP file without its
// 14-byte file header (header, palette or bit masks, pixel rows), as the
// background picture and the wizard pages' side picture are kept.
#pragma once

#include <cstdint>
#include <string>

#include "ui/background_layout.h"

// Bytes per pixel row of a bitmap w pixels wide with b bits per pixel
// (both within 32 bits, so the product cannot overflow).
std::int64_t DibStride(std::int64_t width, std::int64_t bitCount);
// The bytes of `rows` uncompressed rows (stride x rows) into `bytes`. False
// when a number is negative, width or bit count is above INT32_MAX, or the
// size exceeds what a picture in memory may hold (INT32_MAX bytes): the
// numbers come from picture files, and stride x rows of such numbers can
// overflow 64 bits.
bool DibPixelBytes(std::int64_t width, std::int64_t bitCount, std::int64_t rows, std::int64_t* bytes);

struct DibImage {
  std::int32_t width = 0;   // <= 0: empty
  std::int32_t height = 0;  // as stored: negative for a top-down image
  std::int32_t bitCount = 0;
  std::int32_t colorCount = 0;
  std::int32_t paletteEntrySize = 0;  // 3 core header, 4 info header
  std::int32_t bitsOffset = 0;        // start of the pixel rows in data
  std::string data;

  void Reset();
  // Copies a packed bitmap and parses it; on failure the image is empty.
  bool LoadPacked(const void* bytes, std::int32_t length);
  // Bitmap resource `id` of the running program, converted to 24 bits.
  bool LoadFromResource(int id);
  // The picture as a BMP file (file header + data).
  bool SaveBmpFile(const std::string& path) const;
  bool LoadBmpFile(const std::string& path);
  // StretchDIBits of the whole picture into the inclusive rectangle.
  void Draw(std::uintptr_t dc, const InclusiveRect& rect, std::uint32_t rasterOperation) const;

  // Reads the numbers from the header in `data`. With `needPixels` the
  // pixel rows must also lie inside `data`.
  bool Parse(bool needPixels);
};

// The 14-byte BMP file header for `image`.
std::string BmpFileHeader(const DibImage& image);
