// placeholder until the restart step lands
#include "driver/restart.h"

bool RestartWindows() { return false; }
