// placeholder until the shortcuts land
#include "actions/shortcuts.h"

bool desktopLinkAttempted = false;
void CreateShortcuts() {}
void RefreshDesktop(bool) {}
