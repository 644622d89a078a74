/*
 * Manages a single heap block as a pointer and a size; the empty state is null with size 0.
 */
#include "sg_core/byte_buffer.h"

#include <new>

void ByteBuffer::allocate(std::size_t size) {
  release();
  if (size == 0) return;
  // If operator new throws, release has already left the buffer empty.
  bytes_ = static_cast<std::uint8_t*>(::operator new(size));
  size_ = size;
}

void ByteBuffer::release() {
  ::operator delete(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}

void ByteBuffer::swap(ByteBuffer& other) noexcept {
  std::uint8_t* bytes = bytes_;
  const std::size_t size = size_;
  bytes_ = other.bytes_;
  size_ = other.size_;
  other.bytes_ = bytes;
  other.size_ = size;
}
