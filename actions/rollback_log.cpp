#include "actions/rollback_log.h"

#include "actions/rollback.h"
#include "actions/rollback_journal.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"

void AppendRollbackLog(const std::string& uninstallName, const std::string& heading, const std::string& lines,
                       const std::string& problems) {
  std::string text = "\r\n" + heading + " (" + FormatNow("m/d/y h:ii:ssap") + ")\r\n";
  if (!productName.empty()) text += "Product: " + productName + "\r\n";
  text += lines;
  if (!isLogTextBlank(problems)) text += "\r\nProblems of the installation:\r\n" + problems;
  appendToFile(RollbackLogPath(uninstallName), text);
}

void FinishAndLogEarlierJournal(const std::string& uninstallName) {
  std::string leftAlone;
  const std::string lines = FinishEarlierJournal(uninstallName, &leftAlone);
  if (!lines.empty())
    AppendRollbackLog(uninstallName, "Rolled back an earlier installation that did not finish", lines, std::string());
  // A journal that no anchor of ours names may have been put there by any
  // program: what it lists is not undone.
  if (!leftAlone.empty())
    AppendRollbackLog(uninstallName, "Journal not acted on (not written by a run of this setup)", leftAlone,
                      std::string());
}
