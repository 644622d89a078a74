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

// The fonts key below HKEY_LOCAL_MACHINE for this Windows platform.
std::string FontsKeyPath();
// Registers a font file just written to the fonts folder: the fonts key
// value `fontName` = `fileName` (a name without folder), the font resource,
// and (unless shared) a pair in fontList. A name registered before, or a
// file that was there before (`fileExisted`), is not listed: the
// registration (and such a file) is another's, and the registration is
// given back through the record's RegistryChanges lines, a shared font's too.
void RegisterFont(const std::string& fontName, const std::string& fileName, bool shared,
                  bool fileExisted = false);
