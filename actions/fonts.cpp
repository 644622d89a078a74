// Fonts installed with the product: the fonts key, the font resource, and
// the list the uninstaller removes again.
#include "actions/fonts.h"

#include "actions/install_file.h"
#include "actions/registry_key.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "sg_core/paths.h"

std::string fontList;
bool fontInstalled = false;

namespace {

void registerWrittenFont(const std::string& path, const std::string& fontName, bool shared) {
  RegisterFont(fontName, FileNamePart(path), shared);
}

// InstallFile reaches the fonts step through its service table.
const bool servicesSet = [] {
  installFileServices.registerFont = registerWrittenFont;
  return true;
}();

}  // namespace

std::string FontsKeyPath() {
  plat::OsVersion os;
  bool nt = plat::getVersionEx(&os) && os.platformId == 2;
  return nt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
            : "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
}

void RegisterFont(const std::string& fontName, const std::string& fileName, bool shared) {
  RegistryKey key;
  if (key.open(plat::kHkeyLocalMachine, FontsKeyPath(), 0, plat::kKeyRead | plat::kKeyWrite) != kRegOpenFailed)
    key.writeText(fontName, fileName);
  plat::addFontResource(fileName);
  // A reinstallation starts from the previous record's list: a font listed
  // there already is not listed twice.
  const std::string pair = "\"" + fontName + "\" \"" + fileName + "\" ";
  if (!shared && fontList.find(pair) == std::string::npos) fontList += pair;
  fontInstalled = true;
}

void AnnounceFonts() {
  if (fontInstalled) BroadcastFontChange();
}

void BroadcastFontChange() { plat::postMessage(plat::kHwndBroadcast, plat::kWmFontChange, 0, 0); }

bool RemoveFontResourceFile(const std::string& fileName) { return plat::removeFontResource(fileName); }
