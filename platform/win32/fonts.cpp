// Font resources (gdi32).
#include "platform/ui.h"
#include "platform/win32/win.h"

namespace plat {

// Adds font files to the system font table, or removes them, by file name.
int addFontResource(const std::string& file) { return AddFontResourceA(file.c_str()); }
bool removeFontResource(const std::string& file) { return RemoveFontResourceA(file.c_str()) != 0; }

}  // namespace plat
