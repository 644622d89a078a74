// The anchor of a rollback journal: a registry value, written before the
// journal is made and removed after it is gone, that names the journal and
// the token in its header. A journal on disk is acted on only through its
// anchor, so a file that another program put where journals lie (or one
// written before journals had anchors) is never undone.
//
// The value lives in the hive the run's uninstall record goes to: HKLM for
// an administrator's run, which no other user can write, HKCU otherwise.
//   HKLM|HKCU\Software\Vorlune Setup\Rollback, value <uninstall key>:
//   "<token> <journal path>"
#pragma once

#include <string>

struct JournalAnchor {
  std::string token;
  std::string path;
};

// False when the product has no anchor (or the value is not one).
bool ReadJournalAnchor(const std::string& uninstallName, JournalAnchor* out);
bool WriteJournalAnchor(const std::string& uninstallName, const JournalAnchor& anchor);
// The value goes, and the keys above it when nothing else is left in them.
void RemoveJournalAnchor(const std::string& uninstallName);

// A token for a new journal: 16 hexadecimal digits, different for every
// call of one process and, through the time and process id, between runs.
std::string NewJournalToken();
