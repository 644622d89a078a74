// Fonts installed with the product.
#pragma once

#include <string>

// The ProductFonts value: "title" "file" pairs of the non-shared fonts.
extern std::string fontList;

// The uninstaller's counterpart of registering a font: removes the font
// resource loaded from the file (a name inside the fonts folder).
bool RemoveFontResourceFile(const std::string& fileName);
// Tells every top-level window that the installed fonts changed.
void BroadcastFontChange();

// A font was registered by this installation (the sequence then announces it).
extern bool fontInstalled;
// Tells every top-level window that fonts were added.
void AnnounceFonts();
