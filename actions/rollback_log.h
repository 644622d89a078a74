// The log of the rollbacks of a product (RollbackLogPath): one section for
// each rollback, and for each journal left alone.
#pragma once

#include <string>

// Appends a section: the heading with the time, the product, the lines and
// the installation's problems (when there are any).
void AppendRollbackLog(const std::string& uninstallName, const std::string& heading, const std::string& lines,
                       const std::string& problems);

// Finishes the journal an earlier run of the product left
// (FinishEarlierJournal) and logs what was done and what was left alone.
void FinishAndLogEarlierJournal(const std::string& uninstallName);
