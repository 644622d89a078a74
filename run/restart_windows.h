// Restarting Windows: the end of a run whose files wait for the next
// restart, after an installation or an uninstallation.
#pragma once

// Enables "SeShutdownPrivilege", asks Windows to restart (forcing hung
// programs) and disables the privilege again; true when the request was
// accepted.
bool RestartWindows();
