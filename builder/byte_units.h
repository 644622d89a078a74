// Byte counts for people: "79 bytes", "12.5 KiB", "1.1 GiB".
#pragma once

#include <cstdint>
#include <string>

namespace builder {

std::string readableBytes(std::uint64_t bytes);

}  // namespace builder
