// Parsing of packed bitmaps and the BMP file header.
#include "ui/dib_image.h"

#include <cstring>

#include "sg_core/checked_index.h"
#include "sg_core/little_endian.h"

namespace {

std::uint32_t le16(const std::string& d, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(itemAt(d, at))) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(itemAt(d, at + 1))) << 8;
}

constexpr std::uint32_t kBiBitFields = 3;

}  // namespace

std::int64_t DibStride(std::int64_t width, std::int64_t bitCount) { return (((width * bitCount + 7) >> 3) + 3) / 4 * 4; }

bool DibPixelBytes(std::int64_t width, std::int64_t bitCount, std::int64_t rows, std::int64_t* bytes) {
  if (width < 0 || bitCount < 0 || rows < 0 || width > INT32_MAX || bitCount > INT32_MAX) return false;
  const std::int64_t stride = DibStride(width, bitCount);  // below 2^62: no overflow
  if (stride != 0 && rows > INT32_MAX / stride) return false;
  *bytes = stride * rows;
  return true;
}

void DibImage::Reset() {
  width = height = bitCount = colorCount = paletteEntrySize = bitsOffset = 0;
  data.clear();
}

bool DibImage::Parse(bool needPixels) {
  std::int64_t headerSize = 0, colors = 0, pixelBytes = 0;
  if (data.size() <= 12) {
    Reset();
    return false;
  }
  const std::uint32_t size = LoadLittleEndian32(data, 0);
  if (size == 12) {
    width = static_cast<std::int32_t>(le16(data, 4));
    height = static_cast<std::int32_t>(le16(data, 6));
    bitCount = static_cast<std::int32_t>(le16(data, 10));
    paletteEntrySize = 3;
    colors = bitCount < 16 ? std::int64_t{1} << bitCount : 0;
    headerSize = 12;
  } else if (size == 40 && data.size() >= 40) {
    width = static_cast<std::int32_t>(LoadLittleEndian32(data, 4));
    height = static_cast<std::int32_t>(LoadLittleEndian32(data, 8));
    bitCount = static_cast<std::int32_t>(le16(data, 14));
    colors = LoadLittleEndian32(data, 32);
    if (colors == 0 && bitCount < 16) colors = std::int64_t{1} << bitCount;
    paletteEntrySize = 4;
    const std::uint32_t compression = LoadLittleEndian32(data, 16);
    headerSize = compression == kBiBitFields ? 52 : 40;
    // Compressed rows have the size the header states; plain rows their stride.
    if (compression != 0 && compression != kBiBitFields) pixelBytes = LoadLittleEndian32(data, 20);
  } else {
    Reset();
    return false;
  }
  // A top-down image keeps its row count negated; the lowest int32 has no
  // positive counterpart, and drawing takes the count's absolute value.
  if (height == INT32_MIN) {
    Reset();
    return false;
  }
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  if (pixelBytes == 0 && width > 0 && bitCount > 0 && !DibPixelBytes(width, bitCount, rows, &pixelBytes)) {
    Reset();
    return false;
  }
  const std::int64_t offset = headerSize + paletteEntrySize * colors;
  // Drawing hands the rows to the system as they stand: a palette or rows
  // running past the end of the data would be read from beyond the buffer.
  if (offset > INT32_MAX || (needPixels && offset + pixelBytes > static_cast<std::int64_t>(data.size()))) {
    Reset();
    return false;
  }
  colorCount = static_cast<std::int32_t>(colors);
  bitsOffset = static_cast<std::int32_t>(offset);
  return true;
}

bool DibImage::LoadPacked(const void* bytes, std::int32_t length) {
  Reset();
  if (!bytes || length <= 0) return false;
  data.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
  return Parse(true);
}

std::string BmpFileHeader(const DibImage& image) {
  std::string h = "BM";
  h += LittleEndian32Bytes(static_cast<std::uint32_t>(image.data.size() + 14));
  h += LittleEndian32Bytes(0);  // two reserved words
  h += LittleEndian32Bytes(static_cast<std::uint32_t>(image.bitsOffset + 14));
  return h;
}
