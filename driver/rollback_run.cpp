#include "driver/rollback_run.h"

#include "actions/rollback.h"
#include "actions/rollback_journal.h"
#include "actions/rollback_log.h"
#include "run/options.h"
#include "platform/ui.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "ui/language_string.h"

namespace {

bool workBegun = false;

}  // namespace

void finishEarlierRun() { FinishAndLogEarlierJournal(uninstallName); }

void beginRollbackJournal() {
  if (RollbackWanted()) StartRollbackJournal(uninstallName);
}

void markWorkBegun() { workBegun = true; }

void commitInstallation() { CommitInstallation(); }

void rollBackUnfinishedRun() {
  if (!RollbackActive()) return;
  // Whatever could not be undone stays in the journal, for the next run.
  bool complete = true;
  const std::string lines = RollBackInstallation(&complete);
  if (!workBegun) return;  // a cancel on the folder page: nothing worth a word
  // A run that changed nothing yet leaves no log either: it leaves no trace.
  if (!lines.empty()) AppendRollbackLog(uninstallName, "Installation cancelled; rolled back", lines, errorText);
  if (automaticMode) return;
  const std::string text = complete ? LanguageString(87) : LanguageText(88, {RollbackLogPath(uninstallName)});
  if (text.empty()) return;
  plat::messageBox(reportOwner(), text, LanguageString(20),
                   plat::kMbOk | (complete ? plat::kMbIconInformation : plat::kMbIconError));
}
