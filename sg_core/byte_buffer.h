// An owned block of bytes whose only limit is the address space.
//
// A 32-bit std::string stops at 1 GiB, and the data area or a file record
// of a 1 GiB file is larger than that. The block comes from operator new, so
// a request the machine cannot satisfy reaches the program's allocation
// handler (the installer's out-of-memory report) like any other. Its bytes
// are not initialised: every user fills them before reading.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer() { release(); }
  ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
      release();
      swap(other);
    }
    return *this;
  }
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Replaces the content by `size` bytes of unspecified value. The old block
  // goes first, so that the two are never held together.
  void allocate(std::size_t size);
  // Frees the block; the buffer is empty afterwards.
  void release();
  void swap(ByteBuffer& other) noexcept;

  std::uint8_t* data() { return bytes_; }
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};
