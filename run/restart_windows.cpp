// The restart request itself, with the privilege it needs.
#include "run/restart_windows.h"

#include <cstdint>

#include "platform/system.h"

namespace {

constexpr std::uint32_t kRebootForceIfHung = 0x12;  // EWX_REBOOT | EWX_FORCEIFHUNG

}  // namespace

bool RestartWindows() {
  plat::adjustPrivilege("SeShutdownPrivilege", true);
  const bool accepted = plat::exitWindowsEx(kRebootForceIfHung, 0);
  plat::adjustPrivilege("SeShutdownPrivilege", false);
  return accepted;
}
