// placeholder until the fonts step lands
#include "actions/fonts.h"

std::string fontList;

bool RemoveFontResourceFile(const std::string&) { return true; }
void BroadcastFontChange() {}
