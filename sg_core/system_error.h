// The system's own wording for a Windows error code.
#pragma once

#include <cstdint>
#include <string>

// Empty for 0 (and for codes the system has no text for).
std::string SystemErrorText(std::uint32_t code);
