/*
 * Code 0 yields an empty text without asking the system.
 */
#include "sg_core/system_error.h"

#include "platform/system.h"

std::string SystemErrorText(std::uint32_t code) {
  if (code == 0) return std::string();
  return plat::formatSystemMessage(code);
}
