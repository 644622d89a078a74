// The restart decision and the restart itself.
#include "driver/restart.h"

#include "archive/settings.h"
#include "driver/options.h"
#include "driver/phases.h"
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

RestartChoice restartChoiceFor(bool restartRequired, bool automatic, bool askInAutomaticMode) {
  if (!restartRequired) return RestartChoice::kNone;
  if (automatic && !askInAutomaticMode) return RestartChoice::kRestart;
  return RestartChoice::kAsk;
}

bool decideRestart() {
  const ProductFlags& flags = settings.ProductFlags;
  switch (restartChoiceFor(flags.word1Has(kWord1RestartRequired), automaticMode,
                           flags.word2Has(kWord2AskRestartInAutomaticMode))) {
    case RestartChoice::kNone: return false;
    case RestartChoice::kRestart: return true;
    case RestartChoice::kAsk:
      return installationPhases.askYesNo(installationPhases.languageString(37), installationPhases.languageString(20));
  }
  return false;
}
