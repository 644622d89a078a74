// placeholder until the background window lands
#include "ui/background_window.h"

void CreateInstallerBackground(const Settings&) {}
void SetBackgroundFallbackTitle(const std::string&) {}
bool BackgroundPictureLoaded() { return false; }
bool SaveBackgroundPicture(const std::string&) { return false; }
