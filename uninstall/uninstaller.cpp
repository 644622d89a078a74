// Placeholder until the uninstaller run lands: it removes nothing and
// reports failure, so the driver never schedules a self-deletion.
#include "uninstall/uninstaller.h"

bool uninstallProduct(const std::string& name) { return false; }

void scheduleSelfDeletion() {}
