// The checks before the installation changes anything: 64-bit mode, the
// excluded systems, the user's rights, a required master product and an
// earlier installation of the product.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

// The ExcludedSystems bit that describes a Windows version (0x1 for any
// system the table does not list).
std::uint32_t systemBitFor(const plat::OsVersion& version);
// The bit of the running Windows.
std::uint32_t currentSystemBit();

// The process token passes an access check against the Administrators group.
bool isAdministrator();

// What the rights check does for an AdminRequirement.
enum class RightsCheck { kPass, kRefuse, kAsk };
RightsCheck rightsCheckFor(int adminRequirement, bool administrator);

// Each check returns false when the run must end (after its message).
// 64-bit mode asked for on a system that does not run the program under WOW64.
bool check64BitSystem();
// The running system is one the settings exclude.
bool checkExcludedSystem();
// Administrator rights, required or recommended by the settings.
bool checkRights();
// The master product must be installed; "<master>" as the default folder
// becomes its folder.
bool checkMasterProduct();

// Reads the earlier installation's uninstall record into previousInstall.
void readPreviousInstall();
