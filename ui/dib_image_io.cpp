// The bitmap's dealings with the system: drawing, the program's bitmap
// resources and BMP files.
#include <cstdlib>
#include <cstring>

#include "platform/gdi.h"
#include "sg_core/disk_file.h"
#include "sg_core/little_endian.h"
#include "ui/dib_image.h"

namespace {

constexpr int kInfoHeaderSize = 40;

}  // namespace

void DibImage::Draw(std::uintptr_t dc, const InclusiveRect& rect, std::uint32_t rasterOperation) const {
  if (!dc || width <= 0) return;
  // The source height is the row count: a top-down image keeps its
  // negative height in the header, and a negative source height would
  // draw it mirrored.
  plat::stretchDIBits(dc, rect.left, rect.top, RectWidth(rect), RectHeight(rect), 0, 0, width, std::abs(height),
                      data.data() + bitsOffset, data.data(), plat::kDibRgbColors, rasterOperation);
}

bool DibImage::LoadFromResource(int id) {
  Reset();
  plat::Handle bitmap = plat::loadBitmap(plat::getModuleHandle(), id);
  if (!bitmap) return false;
  plat::Handle dc = plat::getDC(0);
  // The header plus one palette slot, which the format query may fill.
  std::uint8_t info[kInfoHeaderSize + 4] = {};
  StoreLittleEndian32(info, kInfoHeaderSize);
  bool ok = plat::getDIBits(dc, bitmap, 0, 0, nullptr, info, plat::kDibRgbColors) != 0;
  const auto w = static_cast<std::int32_t>(LoadLittleEndian32(info + 4));
  const auto h = static_cast<std::int32_t>(LoadLittleEndian32(info + 8));
  const std::int64_t rows = std::abs(static_cast<std::int64_t>(h));
  const int reportedBits = info[14] | info[15] << 8;
  std::int64_t reportedSize = 0, size24 = 0;
  ok = ok && w > 0 && DibPixelBytes(w, reportedBits, rows, &reportedSize) &&
       reportedSize == LoadLittleEndian32(info + 20);
  // Asked for as 24-bit rows whatever the bitmap's own format; the buffer
  // is sized for those rows.
  if (ok && DibPixelBytes(w, 24, rows, &size24) && size24 > 0 && size24 < INT32_MAX - kInfoHeaderSize) {
    info[14] = 24;
    info[15] = 0;
    StoreLittleEndian32(info + 16, 0);
    StoreLittleEndian32(info + 20, static_cast<std::uint32_t>(size24));
    data.assign(reinterpret_cast<const char*>(info), kInfoHeaderSize);
    ok = Parse(false) && bitsOffset == kInfoHeaderSize && bitCount == 24 && colorCount == 0;
    if (ok) {
      data.resize(static_cast<std::size_t>(kInfoHeaderSize + size24));
      char* bytes = &data[0];
      ok = plat::getDIBits(dc, bitmap, 0, static_cast<std::uint32_t>(rows), bytes + kInfoHeaderSize, bytes,
                           plat::kDibRgbColors) == rows;
    }
  } else {
    ok = false;
  }
  plat::releaseDC(0, dc);
  plat::deleteObject(bitmap);
  if (!ok) Reset();
  return ok;
}

bool DibImage::SaveBmpFile(const std::string& path) const {
  if (width < 1) return false;
  DiskFile file;
  if (file.Open(path, kModeWriteNew) != kFileOk) return false;
  const std::string header = BmpFileHeader(*this);
  return file.Write(header.data(), static_cast<std::int32_t>(header.size())) &&
         file.Write(data.data(), static_cast<std::int32_t>(data.size()));
}

bool DibImage::LoadBmpFile(const std::string& path) {
  Reset();
  DiskFile file;
  if (file.Open(path, kModeReadShared) != kFileOk) return false;
  std::uint8_t header[14];
  if (!file.Read(header, 14) || header[0] != 'B' || header[1] != 'M') return false;
  const std::uint32_t fileSize = LoadLittleEndian32(header + 2);
  // The size comes from the file: more than the file holds is a damaged
  // file, not a reason to allocate it.
  const std::int64_t actual = file.Size();
  if (fileSize <= 14 || actual < 0 || fileSize > actual) return false;
  data.resize(fileSize - 14);
  if (!file.Read(&data[0], static_cast<std::int32_t>(data.size()))) {
    Reset();
    return false;
  }
  file.Close();
  return Parse(true);
}
