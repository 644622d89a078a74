// The full-screen background window behind the pages.
#pragma once

#include <string>

#include "archive/settings.h"

// Creates and shows the background window from the settings read so far.
void CreateInstallerBackground(const Settings& settings);
// Makes `title` the window's fallback title and redraws it.
void SetBackgroundFallbackTitle(const std::string& title);
// A background picture was loaded from the settings.
bool BackgroundPictureLoaded();
// Writes the loaded picture as a BMP file; true on success.
bool SaveBackgroundPicture(const std::string& path);
