// The checks of the system, the rights, the master product and an earlier
// installation.
#include "driver/system_checks.h"

#include "actions/fonts.h"
#include "actions/registry_entry.h"
#include "actions/shared_files.h"
#include "archive/settings.h"
#include "driver/phases.h"
#include "platform/registry.h"
#include "report/crash_report.h"
#include "report/errors.h"
#include "report/ui_hooks.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "uninstall/record.h"
#include "uninstall/registry_changes.h"
#include "uninstall/uninstall_data.h"

namespace {

constexpr std::uint32_t kPlatformWin32s = 0;
constexpr std::uint32_t kPlatformWindows9x = 1;
constexpr std::uint32_t kWorkstation = 1;  // VER_NT_WORKSTATION

std::string text(int n) { return installationPhases.languageString(n); }

}  // namespace

std::uint32_t systemBitFor(const plat::OsVersion& v) {
  if (v.platformId == kPlatformWin32s) return kSystemWin32s;
  if (v.platformId == kPlatformWindows9x) {
    if (v.minor < 10) return kSystemWindows95;
    return v.minor < 90 ? kSystemWindows98 : kSystemWindowsMe;
  }
  const bool workstation = v.productType == kWorkstation;
  switch (v.major) {
    case 0: case 1: case 2: case 3: return kSystemWindowsNT3;
    case 4: return kSystemWindowsNT4;
    case 5:
      if (v.minor == 0) return kSystemWindows2000;
      if (v.minor == 1) return kSystemWindowsXP;
      if (v.minor == 2) return kSystemWindowsServer2003;
      return kSystemOther;
    case 6:
      if (v.minor > 1) return kSystemOther;
      if (!workstation) return kSystemWindowsServer2008;
      return v.minor == 0 ? kSystemWindowsVista : kSystemWindows7;
    default: return kSystemOther;
  }
}

std::uint32_t currentSystemBit() {
  plat::OsVersion version;
  if (!plat::getVersionEx(&version)) return kSystemOther;
  return systemBitFor(version);
}

bool isAdministrator() { return plat::isUserAdministrator(); }

RightsCheck rightsCheckFor(int adminRequirement, bool administrator) {
  if (administrator) return RightsCheck::kPass;
  if (adminRequirement == 1) return RightsCheck::kRefuse;
  if (adminRequirement == 2 || adminRequirement == 3) return RightsCheck::kAsk;
  return RightsCheck::kPass;
}

bool check64BitSystem() {
  // The request as read: the reader may have cleared the flag because
  // redirection could not be switched off, which is exactly this case.
  if (!settings.Requested64Bit || plat::isWow64Process()) return true;
  if (automaticMode) return false;
  fatal(text(81));
}

bool checkExcludedSystem() {
  if ((currentSystemBit() & settings.ExcludedSystems) == 0) return true;
  // A translated text is data: it is filled, never used as a format.
  errorBoxf("%s", fillPattern(text(61), 's', osVersionText()).c_str());
  return false;
}

bool checkRights() {
  switch (rightsCheckFor(settings.AdminRequirement, isAdministrator())) {
    case RightsCheck::kPass: return true;
    case RightsCheck::kRefuse: errorBox(text(77)); return false;
    case RightsCheck::kAsk: return installationPhases.askOkCancel(text(78), text(20));
  }
  return true;
}

bool checkMasterProduct() {
  if (!settings.ProductFlags.word1Has(kWord1RequireMasterProduct)) return true;
  if (IsBlankName(settings.MasterProduct)) settings.MasterProduct = productName;
  std::string masterFolder;
  if (!installationPhases.isProductInstalled(settings.MasterProduct, masterFolder)) {
    errorBoxf("%s", fillPattern(text(12), 's', settings.MasterProduct).c_str());
    return false;
  }
  if (EqualsIgnoringCase(settings.DefaultInstallDir, "<master>")) settings.DefaultInstallDir = masterFolder;
  return true;
}

void readPreviousInstall() {
  previousInstall = PreviousInstall();
  if (!settings.ProductFlags.word1Has(kWord1UninstallSupport)) return;
  plat::KeyHandle key = 0;
  // Only read here: asking for write access as well would make a user
  // without rights to change HKLM (a run without elevation) miss the
  // earlier installation altogether.
  if (!IsBlankName(uninstallName) &&
      plat::regOpenKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(uninstallName), plat::kKeyRead, &key) == 0) {
    previousInstall.location = readRecordText(key, "InstallLocation");
    previousInstall.version = readRecordText(key, "DisplayVersion");
    previousInstall.sharedFiles = readRecordText(key, "SharedFiles");
    previousInstall.folderHeldFiles = readRecordNumber(key, kFolderHeldFilesValue, 0) != 0;
    // The shared-file list continues from the record, so that a reinstall
    // first releases the counts the previous installation took.
    sharedFilesText = previousInstall.sharedFiles;
    // Likewise the fonts: a reinstallation does not write a font that is
    // already up to date, and without the earlier list its uninstallation
    // would leave that font behind.
    fontList = readRecordText(key, "ProductFonts");
    continueRegistryChanges(readRecordText(key, kRegistryChangesValue));
    if (!IsBlankName(previousInstall.location))
      continueUninstallData(JoinPath(previousInstall.location, readRecordText(key, "UninstallSubdir")));
    plat::regCloseKey(key);
  }
  if (IsBlankName(previousInstall.location) && !IsBlankName(settings.InstallDirValue))
    previousInstall.location = ReadRegistryEntry(settings.InstallDirValue);
  previousInstall.present = !previousInstall.location.empty() && DirectoryExists(previousInstall.location);
}
