// Random access to the bytes of the executable file, so that the PE logic
// (finding the .setup section, building the uninstaller image) runs on a real
// file as well as on a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>

class ImageReader {
 public:
  virtual ~ImageReader() = default;
  // Exactly `count` bytes at absolute `offset`, or false.
  virtual bool readAt(std::int64_t offset, void* buffer, std::int32_t count) = 0;
  // Positions the file `offset` bytes from its start (as SetFilePointer does:
  // a negative offset fails, one beyond the end does not).
  virtual bool seekTo(std::int32_t offset) = 0;
};

// An ImageReader over bytes held in memory.
class MemoryImageReader final : public ImageReader {
 public:
  MemoryImageReader(const void* data, std::size_t length)
      : data_(static_cast<const std::uint8_t*>(data)), length_(length) {}
  bool readAt(std::int64_t offset, void* buffer, std::int32_t count) override;
  bool seekTo(std::int32_t offset) override { return offset >= 0; }

 private:
  const std::uint8_t* data_;
  std::size_t length_;
};
