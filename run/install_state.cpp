// Storage of the state shared by the installation phases.
#include "run/install_state.h"

std::string dataFolder;
PreviousInstall previousInstall;
bool reinstall = false;
bool folderHeldFiles = false;
std::string uninstallerImage;
