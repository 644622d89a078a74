#include "driver/rollback_run.h"

#include "actions/rollback.h"
#include "actions/rollback_journal.h"
#include "run/options.h"
#include "platform/ui.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "sg_core/datetime_now.h"
#include "ui/language_string.h"

namespace {

bool workBegun = false;

void logRollback(const std::string& heading, const std::string& lines, const std::string& problems) {
  std::string text = "\r\n" + heading + " (" + FormatNow("m/d/y h:ii:ssap") + ")\r\n";
  if (!productName.empty()) text += "Product: " + productName + "\r\n";
  text += lines;
  if (!isLogTextBlank(problems)) text += "\r\nProblems of the installation:\r\n" + problems;
  appendToFile(RollbackLogPath(uninstallName), text);
}

}  // namespace

void finishEarlierRun() {
  const std::string lines = FinishEarlierJournal(uninstallName);
  if (!lines.empty()) logRollback("Rolled back an earlier installation that did not finish", lines, std::string());
}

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
  if (!lines.empty()) logRollback("Installation cancelled; rolled back", lines, errorText);
  if (automaticMode) return;
  const std::string text = complete ? LanguageString(87) : LanguageText(88, {RollbackLogPath(uninstallName)});
  if (text.empty()) return;
  plat::messageBox(reportOwner(), text, LanguageString(20),
                   plat::kMbOk | (complete ? plat::kMbIconInformation : plat::kMbIconError));
}
