// libFuzzer target: the picture reader on arbitrary bytes, once as a packed
// bitmap (the background picture of the settings block) and once as a BMP
// file. The uninstaller loads "Installer Background.BMP" from the uninstall
// folder, where anyone who can write there can change it.
//
// Drawing hands the palette and the pixel rows to the system as they stand,
// so a picture that loads must hold every byte the system would read. The
// size is worked out here again in 128 bits, where nothing can overflow,
// instead of trusting the reader's own arithmetic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fake/fake.h"
#include "platform/fake/fake_gdi.h"
#include "sg_core/little_endian.h"
#include "ui/dib_image.h"

namespace {

const char kPath[] = "C:\\Temp\\Installer Background.BMP";

using Wide = unsigned __int128;

// The bytes after bitsOffset that drawing reads.
Wide pixelBytes(const DibImage& image) {
  const std::string& d = image.data;
  if (LoadLittleEndian32(d, 0) == 40) {
    const std::uint32_t compression = LoadLittleEndian32(d, 16);
    // Compressed rows: as many bytes as the header says.
    if (compression != 0 && compression != 3) return LoadLittleEndian32(d, 20);
  }
  const Wide rows = image.height < 0 ? static_cast<Wide>(-static_cast<std::int64_t>(image.height))
                                     : static_cast<Wide>(image.height);
  const Wide bits = static_cast<Wide>(image.width) * static_cast<Wide>(image.bitCount);
  const Wide stride = (((bits + 7) >> 3) + 3) & ~static_cast<Wide>(3);
  return stride * rows;
}

void check(const DibImage& image, bool loaded) {
  if (!loaded) {
    // A failed load leaves nothing behind.
    if (image.width != 0 || image.height != 0 || image.bitsOffset != 0 || !image.data.empty()) __builtin_trap();
    return;
  }
  if (image.width <= 0) return;  // an empty picture: never drawn
  if (image.bitsOffset < 12 || image.bitCount < 0) __builtin_trap();
  // Drawing and the placement take the row count's absolute value.
  if (image.height == INT32_MIN) __builtin_trap();
  if (static_cast<Wide>(image.bitsOffset) + pixelBytes(image) > image.data.size()) __builtin_trap();
  plat::Handle dc = fake::newDC();
  image.Draw(dc, InclusiveRect{0, 0, 99, 99}, plat::kSrcCopy);
  fake::clearGdiCalls();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool machineReady = (fake::reset(), true);
  (void)machineReady;
  fake::clearOperationLog();  // the machine is kept from input to input, its log is not
  if (size > (1u << 20)) return 0;  // larger inputs only slow the search

  DibImage packed;
  const bool loaded = packed.LoadPacked(data, static_cast<std::int32_t>(size));
  check(packed, loaded);
  // A picture saved for the uninstaller reads back as it was.
  if (loaded && packed.SaveBmpFile(kPath)) {
    DibImage back;
    if (!back.LoadBmpFile(kPath) || back.data != packed.data || back.bitsOffset != packed.bitsOffset)
      __builtin_trap();
  }

  fake::putFile(kPath, std::string(reinterpret_cast<const char*>(data), size));
  DibImage file;
  check(file, file.LoadBmpFile(kPath));
  return 0;
}
