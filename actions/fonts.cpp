// Fonts installed with the product: the fonts key, the font resource, and
// the list the uninstaller removes again.
#include "actions/fonts.h"

#include "actions/install_file.h"
#include "actions/registry_key.h"
#include "actions/rollback.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "sg_core/paths.h"
#include "uninstall/registry_changes.h"

std::string fontList;
bool fontInstalled = false;

namespace {

void registerWrittenFont(const std::string& path, const std::string& fontName, bool shared, bool existed) {
  RegisterFont(fontName, FileNamePart(path), shared, existed);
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

void RegisterFont(const std::string& fontName, const std::string& fileName, bool shared, bool fileExisted) {
  // A reinstallation starts from the previous record's list: a font listed
  // there already is this product's and is not listed twice.
  const std::string pair = "\"" + fontName + "\" \"" + fileName + "\" ";
  const bool listed = fontList.find(pair) != std::string::npos;
  // A name that was registered before, or a file that was there before
  // under no name, belongs to the system or another program: it stays out
  // of the list (whose fonts lose their registration and file at
  // uninstall). Its registration is given back as it was, a shared font's
  // too, and only a file this installation brought goes.
  bool another = !listed && fileExisted;
  const std::string keyPath = FontsKeyPath();
  RegistryKey key;
  if (key.open(plat::kHkeyLocalMachine, keyPath, 0, plat::kKeyRead | plat::kKeyWrite) != kRegOpenFailed) {
    RegistryValue before;
    const bool readable = key.readValue(fontName, &before);
    another = another || (!listed && (!readable || before.present));
    if (another && readable) {
      recordValueBefore(plat::kHkeyLocalMachine, keyPath, fontName, before);
      // A shared file goes with its count, not through this list.
      if (!shared && !fileExisted) recordFontFile(fileName);
    }
    // A registration that cannot be read cannot be given back: it is left.
    if (readable) key.writeText(fontName, fileName);
  }
  JournalFontResource(fileName);
  plat::addFontResource(fileName);
  if (!shared && !listed && !another) fontList += pair;
  fontInstalled = true;
}

void AnnounceFonts() {
  if (fontInstalled) BroadcastFontChange();
}

void BroadcastFontChange() { plat::postMessage(plat::kHwndBroadcast, plat::kWmFontChange, 0, 0); }

bool RemoveFontResourceFile(const std::string& fileName) { return plat::removeFontResource(fileName); }
