// placeholder until the installation-folder step lands
#include "ui/install_dir.h"

#include "archive/settings.h"
#include "driver/options.h"

void ChooseInstallDir() {
  if (installDir.empty()) installDir = settings.DefaultInstallDir;
}
