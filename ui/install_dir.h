// The installation-folder step.
#pragma once

// Settles installDir (registry value, earlier installation, /d or the
// default, with the folder page when asked for) and sets reinstall. Ends the
// process when the user cancels or the folder is unusable.
void ChooseInstallDir();
