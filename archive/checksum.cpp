#include "archive/checksum.h"

#include <cstring>

#include "sg_core/little_endian.h"
std::uint32_t ArchiveChecksum(const void* start, std::int64_t length) {
  if (start == nullptr || length <= 0) return ChecksumSeed;
  const auto* p = static_cast<const std::uint8_t*>(start);
  std::uint32_t sum = ChecksumSeed;
  const std::int64_t words = length / 4;
  for (std::int64_t i = 0; i < words; ++i, p += 4) sum += LoadLittleEndian32(p);
  // The tail bytes count as signed: 0xFF adds -1, so a lone 0xFF byte and its
  // length of 1 cancel out.
  for (std::int64_t i = words * 4; i < length; ++i, ++p)
    sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
  return sum + static_cast<std::uint32_t>(length);
}

std::uint32_t ArchiveChecksum(const std::string& bytes) {
  return ArchiveChecksum(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}
