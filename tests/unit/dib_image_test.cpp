// The in-memory bitmap: parsing packed bitmaps, BMP files, resources, drawing.
#include "ui/dib_image.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"
#include "platform/fake/fake_gdi.h"
#include "sg_core/whole_file.h"

namespace {

// Writes the low byte first, as bitmap headers require, and drops anything above 16 bits. The
// string must already reach past at + 1, because indexing does not grow it.
void put16(std::string& d, std::size_t at, std::uint32_t v) {
  d[at] = static_cast<char>(v);
  d[at + 1] = static_cast<char>(v >> 8);
}
// Same byte order over four bytes, overwriting in place. Tests use it to damage single header
// fields of an otherwise good bitmap.
void put32(std::string& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
}

// A packed bitmap with a 40-byte header and room for its palette and rows.
std::string infoBitmap(int width, int height, int bits, std::uint32_t colorsUsed = 0, std::uint32_t compression = 0) {
  // Header fields not set below stay zero.
  std::string d(40, '\0');
  put32(d, 0, 40);
  put32(d, 4, static_cast<std::uint32_t>(width));
  // A negative height means the rows run from the top down. The conversion keeps its bit pattern,
  // so -3 is stored as 0xFFFFFFFD.
  put32(d, 8, static_cast<std::uint32_t>(height));
  put16(d, 12, 1);
  put16(d, 14, static_cast<std::uint32_t>(bits));
  put32(d, 16, compression);
  put32(d, 32, colorsUsed);
  // A count of 0 means the full palette for depths below 16 bits, 256 entries for 8 bits, and no
  // palette for deeper pictures.
  std::int64_t colors = colorsUsed ? colorsUsed : (bits < 16 ? 1 << bits : 0);
  // Compression 3 puts three 4-byte colour masks after the header, 40 + 12 = 52, ahead of the
  // pixels.
  std::size_t header = compression == 3 ? 52 : 40;
  // The row count is the height without its sign. A 7 by 3 picture of 8 bits gets 40 + 1024 + 8 *
  // 3 = 1088 bytes, exactly enough, so removing a single byte makes it too short.
  d.resize(header + static_cast<std::size_t>(colors) * 4 +
               static_cast<std::size_t>(DibStride(width, bits) * (height < 0 ? -height : height)),
           '\x5A');
  return d;
}

// The older 12-byte header stores width and height in 16 bits each and uses 3-byte palette
// entries. A 10 by 5 picture of 8 bits takes 12 + 768 + 12 * 5 = 840 bytes.
std::string coreBitmap(int width, int height, int bits) {
  std::string d(12, '\0');
  put32(d, 0, 12);
  put16(d, 4, static_cast<std::uint32_t>(width));
  put16(d, 6, static_cast<std::uint32_t>(height));
  put16(d, 8, 1);
  put16(d, 10, static_cast<std::uint32_t>(bits));
  std::size_t colors = bits < 16 ? std::size_t{1} << bits : 0;
  d.resize(12 + colors * 3 + static_cast<std::size_t>(DibStride(width, bits) * height), '\x11');
  return d;
}

// Rows are padded to a multiple of four bytes. 33 pixels of 1 bit need 5 bytes and so take 8; 212
// pixels of 24 bits are 636 bytes already and need no padding.
TEST(DibImage, RowStride) {
  struct Case {
    int width, bits;
    std::int64_t stride;
  } cases[] = {{1, 24, 4}, {3, 24, 12}, {4, 24, 12}, {212, 24, 636}, {1, 1, 4}, {33, 1, 8},
               {5, 4, 4},  {9, 4, 8},   {10, 32, 40}, {0, 24, 0}};
  for (const Case& c : cases) EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
}

// The total must fit in an int32. With stride 4, 536870911 rows make 2147483644 bytes and pass;
// one more row makes 2147483648 and is refused. In the wrapping row each line is 2^34 bytes, and
// 2^30 of them make 2^64, which a 64-bit product would show as 0.
TEST(DibImage, PixelBytesWithoutOverflow) {
  struct Case {
    const char* what;
    std::int64_t width, bits, rows;
    bool ok;
    std::int64_t bytes;
  } cases[] = {
      {"the page picture", 212, 24, 424, true, 636 * 424},
      {"no rows", 5, 24, 0, true, 0},
      {"no width", 0, 24, 7, true, 0},
      {"the most rows within INT32_MAX bytes", 4, 8, INT32_MAX / 4, true, INT32_MAX / 4 * 4},
      {"one row more", 4, 8, INT32_MAX / 4 + 1, false, 0},
      {"stride x rows wraps to 0 in 64 bits", std::int64_t{1} << 22, 32768, std::int64_t{1} << 30, false, 0},
      {"largest header numbers", INT32_MAX, 0xFFFF, INT32_MAX, false, 0},
      {"width above 32 bits", std::int64_t{1} << 40, 1, 1, false, 0},
      {"negative width", -1, 24, 1, false, 0},
      {"negative rows", 1, 24, -1, false, 0},
  };
  for (const Case& c : cases) {
    // The odd starting value shows that a genuine result of 0, for no rows or no width, was really
    // written.
    std::int64_t bytes = -7;
    EXPECT_EQ(DibPixelBytes(c.width, c.bits, c.rows, &bytes), c.ok) << c.what;
    if (c.ok) EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

TEST(DibImage, ParsesHeaders) {
  struct Case {
    const char* what;
    std::string data;
    // bitsOffset is where the pixels start within the packed data: header, masks and palette added
    // up. The masks count toward it but not toward colorCount, and a top-down height keeps its
    // minus sign.
    int width, height, bitCount, colorCount, entrySize, bitsOffset;
  } cases[] = {
      {"core header, 8 bits", coreBitmap(10, 5, 8), 10, 5, 8, 256, 3, 12 + 768},
      {"core header, 24 bits", coreBitmap(10, 5, 24), 10, 5, 24, 0, 3, 12},
      {"info header, 24 bits", infoBitmap(212, 424, 24), 212, 424, 24, 0, 4, 40},
      {"info header, 8 bits, palette implied", infoBitmap(7, 3, 8), 7, 3, 8, 256, 4, 40 + 1024},
      {"info header, 8 bits, 16 colours used", infoBitmap(7, 3, 8, 16), 7, 3, 8, 16, 4, 40 + 64},
      {"info header, 1 bit", infoBitmap(7, 3, 1), 7, 3, 1, 2, 4, 48},
      {"bit fields cover the three masks", infoBitmap(7, 3, 16, 0, 3), 7, 3, 16, 0, 4, 52},
      {"top-down", infoBitmap(7, -3, 24), 7, -3, 24, 0, 4, 40},
  };
  for (const Case& c : cases) {
    DibImage image;
    ASSERT_TRUE(image.LoadPacked(c.data.data(), static_cast<std::int32_t>(c.data.size()))) << c.what;
    EXPECT_EQ(image.width, c.width) << c.what;
    EXPECT_EQ(image.height, c.height) << c.what;
    EXPECT_EQ(image.bitCount, c.bitCount) << c.what;
    EXPECT_EQ(image.colorCount, c.colorCount) << c.what;
    EXPECT_EQ(image.paletteEntrySize, c.entrySize) << c.what;
    EXPECT_EQ(image.bitsOffset, c.bitsOffset) << c.what;
    // The whole packed block is kept, header and palette included, which is what lets SaveBmpFile
    // write it out again.
    EXPECT_EQ(image.data, c.data) << c.what;
  }
}

TEST(DibImage, RefusesWhatItCannotDraw) {
  std::string headerSize108 = infoBitmap(4, 4, 24);
  // Overwrites the size field at the start of the header; the tests load 12 and 40 and expect 108
  // to be refused.
  put32(headerSize108, 0, 108);
  std::string truncated = infoBitmap(100, 100, 24);
  // One byte short is the smallest possible shortage, so it catches a bounds check that is off by
  // one.
  truncated.resize(truncated.size() - 1);
  std::string hugePalette = infoBitmap(4, 4, 8);
  // At four bytes each, this many palette entries take 2^32 bytes, which would wrap to 0 in 32-bit
  // arithmetic.
  put32(hugePalette, 32, 0x40000000);
  // Header numbers whose stride x rows passes 64 bits: 2^34-byte rows, 2^30
  // of them, wrap to exactly 0 bytes, as if there were nothing to read.
  std::string wrapsToZero = infoBitmap(4, 4, 24);
  put32(wrapsToZero, 4, 1u << 22);
  put32(wrapsToZero, 8, 1u << 30);
  put16(wrapsToZero, 14, 32768);
  std::string wrapsTopDown = wrapsToZero;
  // Same row count with the sign for top-down, so the check must also hold after the height has
  // been negated.
  put32(wrapsTopDown, 8, static_cast<std::uint32_t>(-(1 << 30)));
  std::string largest = infoBitmap(4, 4, 24);
  put32(largest, 4, 0x7FFFFFFF);
  put32(largest, 8, 0x7FFFFFFF);
  put16(largest, 14, 0xFFFF);
  // No row count is the negation of the lowest int32 (top-down).
  std::string lowestHeight = infoBitmap(4, 4, 24);
  put32(lowestHeight, 8, 0x80000000u);
  // With 0 bits per pixel the stride is 0 and the pixels need no bytes, so running out of data
  // cannot be what gets this picture refused.
  put16(lowestHeight, 14, 0);
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"12 bytes are too few", std::string("\x0c\0\0\0\x01\0\x01\0\x01\0\x18\0", 12)},
      {"unknown header size", headerSize108},
      {"rows beyond the data", truncated},
      {"palette beyond the data", hugePalette},
      {"info header cut short", infoBitmap(4, 4, 24).substr(0, 30)},
      {"stride x rows wraps to 0", wrapsToZero},
      {"stride x rows wraps to 0, top-down", wrapsTopDown},
      {"largest width, height and bit count", largest},
      {"height of the lowest int32", lowestHeight},
  };
  for (const Case& c : cases) {
    DibImage image;
    image.width = 99;  // a previous picture is forgotten
    EXPECT_FALSE(image.LoadPacked(c.data.data(), static_cast<std::int32_t>(c.data.size()))) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_EQ(image.bitsOffset, 0) << c.what;
    EXPECT_TRUE(image.data.empty()) << c.what;
  }
  DibImage image;
  // Null with a length of 0 has to be refused without reading a header.
  EXPECT_FALSE(image.LoadPacked(nullptr, 0));
}

TEST(DibImage, BmpFileRoundTrip) {
  // Four palette entries and three rows of 8 bytes give 40 + 16 + 24 = 80 packed bytes, and 94 in
  // the file with its 14-byte header.
  const std::string packed = infoBitmap(5, 3, 8, 4);
  DibImage image;
  ASSERT_TRUE(image.LoadPacked(packed.data(), static_cast<std::int32_t>(packed.size())));
  const std::string path = "C:\\Temp\\Installer Background.BMP";
  ASSERT_TRUE(image.SaveBmpFile(path));

  // The raw bytes are examined before LoadBmpFile is tried, so a mistake shared by saving and
  // loading would not go unnoticed.
  std::string file;
  ASSERT_EQ(ReadWholeFile(path, file), kFileOk);
  ASSERT_EQ(file.size(), packed.size() + 14);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(BmpFileHeader(image), file.substr(0, 14));
  // Each byte goes through uint8_t first because char may be signed; a byte of 0x80 or more would
  // otherwise spread ones into the higher bits.
  auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 3])) << 24;
  };
  EXPECT_EQ(le32(2), packed.size() + 14);
  EXPECT_EQ(le32(6), 0u);
  // The pixel offset counts from the start of the file: 40 for the header, 16 for the palette and
  // 14 for the file header, 70 in all.
  EXPECT_EQ(le32(10), 40u + 16 + 14);
  EXPECT_EQ(file.substr(14), packed);

  DibImage back;
  ASSERT_TRUE(back.LoadBmpFile(path));
  EXPECT_EQ(back.data, image.data);
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.colorCount, 4);
  EXPECT_EQ(back.bitsOffset, image.bitsOffset);
}

TEST(DibImage, SavingAnEmptyPictureFails) {
  DibImage image;
  EXPECT_FALSE(image.SaveBmpFile("C:\\Temp\\x.bmp"));
  std::string ignored;
  // A refused save must not leave a file behind.
  EXPECT_NE(ReadWholeFile("C:\\Temp\\x.bmp", ignored), kFileOk);
}

TEST(DibImage, BadBmpFilesLeaveTheImageEmpty) {
  const std::string packed = infoBitmap(5, 3, 24);
  // Only the size field is filled in next; the pixel offset stays 0. This file still loads at the
  // end, so loading works without that field.
  std::string good = "BM" + std::string(12, '\0') + packed;
  put32(good, 2, static_cast<std::uint32_t>(good.size()));
  std::string notBm = good;
  notBm[1] = 'X';
  std::string sizeTooLarge = good;
  put32(sizeTooLarge, 2, 0x7FFFFFF0);
  std::string sizeTooSmall = good;
  // A size of 10 is below the 14-byte file header, so subtracting the header from it would give a
  // negative length.
  put32(sizeTooSmall, 2, 10);
  // The uninstaller loads the picture from the uninstall folder, where
  // others may have written: a header whose row size wraps is refused there too.
  std::string wraps = good;
  // Bitmap header fields sit 14 bytes further on in a file, behind the file header.
  put32(wraps, 14 + 4, 1u << 22);
  put32(wraps, 14 + 8, 1u << 30);
  put16(wraps, 14 + 14, 32768);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no BM", notBm}, {"size beyond the file", sizeTooLarge}, {"size below the header", sizeTooSmall},
      {"only part of the header", std::string("BM\x10", 3)}, {"empty file", ""},
      {"stride x rows wraps to 0", wraps},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(WriteWholeFile("C:\\Temp\\bad.bmp", c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())), kFileOk);
    DibImage image;
    EXPECT_FALSE(image.LoadBmpFile("C:\\Temp\\bad.bmp")) << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_TRUE(image.data.empty()) << c.what;
  }
  DibImage image;
  EXPECT_FALSE(image.LoadBmpFile("C:\\Temp\\missing.bmp"));
  // The unaltered file loads, which shows that the refusals above come from the changed bytes and
  // not from the common base.
  ASSERT_EQ(WriteWholeFile("C:\\Temp\\good.bmp", good.data(), static_cast<std::int32_t>(good.size())), kFileOk);
  EXPECT_TRUE(image.LoadBmpFile("C:\\Temp\\good.bmp"));
}

TEST(DibImage, LoadsABitmapResourceAs24Bits) {
  const int w = 212, h = 424;
  std::string rows(static_cast<std::size_t>(DibStride(w, 24) * h), '\0');
  // A varying pattern reveals rows that are shifted, swapped or missing, which a uniform fill
  // would hide.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 7);
  fake::addBitmapResource(2, w, h, rows);
  DibImage image;
  ASSERT_TRUE(image.LoadFromResource(2));
  EXPECT_EQ(image.width, w);
  EXPECT_EQ(image.height, h);
  EXPECT_EQ(image.bitCount, 24);
  EXPECT_EQ(image.colorCount, 0);
  EXPECT_EQ(image.bitsOffset, 40);
  ASSERT_EQ(image.data.size(), 40 + rows.size());
  EXPECT_EQ(image.data.substr(40), rows);
  EXPECT_EQ(fake::gdiCalls("deleteObject").size(), 1u);  // the bitmap handle is given back

  DibImage missing;
  // The stale width must be gone after the failed load, as with a refused LoadPacked.
  missing.width = 3;
  EXPECT_FALSE(missing.LoadFromResource(77));
  EXPECT_EQ(missing.width, 0);
}

TEST(DibImage, DrawStretchesTheWholePicture) {
  const std::string packed = infoBitmap(30, -20, 24);  // top-down: 20 rows
  DibImage image;
  ASSERT_TRUE(image.LoadPacked(packed.data(), static_cast<std::int32_t>(packed.size())));
  plat::Handle dc = fake::newDC();
  image.Draw(dc, InclusiveRect{10, 20, 109, 69}, plat::kSrcCopy);
  std::vector<fake::GdiCall> calls = fake::gdiCalls("stretchDIBits");
  ASSERT_EQ(calls.size(), 1u);
  // Both edges of the rectangle belong to it, so the target is 109 - 10 + 1 = 100 wide and 69 - 20
  // + 1 = 50 high. The source is the full 30 by 20 picture, with the row count positive although
  // the stored height is -20. The last number is the SRCCOPY raster operation.
  EXPECT_EQ(calls[0].args, (std::vector<std::int64_t>{10, 20, 100, 50, 0, 0, 30, 20, 0xCC0020}));

  // Forgets the successful draw so that the final check sees only the two calls below, one without
  // a device context and one with an empty picture. Neither may reach the system.
  fake::clearGdiCalls();
  image.Draw(0, InclusiveRect{0, 0, 9, 9}, plat::kSrcCopy);
  DibImage empty;
  empty.Draw(dc, InclusiveRect{0, 0, 9, 9}, plat::kSrcCopy);
  EXPECT_TRUE(fake::gdiCalls("stretchDIBits").empty());
}

}  // namespace
