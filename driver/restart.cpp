// The restart decision at the end of an installation.
#include "driver/restart.h"

#include "archive/settings.h"
#include "driver/phases.h"
#include "run/options.h"

// With a restart required in automatic mode, askInAutomaticMode false gives kRestart and true
// gives kAsk; outside automatic mode it is kAsk either way.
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
      // The user's answer is the decision: yes returns true, which performExitActions later
      // receives as its restart argument.
      return installationPhases.askYesNo(installationPhases.languageString(37), installationPhases.languageString(20));
  }
  return false;
}
