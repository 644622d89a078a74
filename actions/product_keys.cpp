// The product's own registry keys, for the product to fill later.
#include "actions/product_keys.h"

#include "actions/format_text.h"
#include "actions/registry_key.h"
#include "archive/settings.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/system_error.h"

void CreateProductKeys() {
  // Without a name the path would be "Software\" itself, so nothing is opened.
  if (settings.ProductRegistry.empty()) return;
  const std::string subKey = "Software\\" + settings.ProductRegistry;
  bool failed = false;
  std::uint32_t error = 0;
  // Both roots are tried even when the first fails. One message covers them, and if both fail it
  // carries the local machine's code, the later one.
  for (plat::KeyHandle root : {plat::kHkeyCurrentUser, plat::kHkeyLocalMachine}) {
    RegistryKey key;
    if (key.open(root, subKey, 0, plat::kKeyRead | plat::kKeyWrite) == kRegOpenFailed) {
      failed = true;
      // Read at once, before opening the next root can change it.
      error = plat::getLastError();
    }
  }
  if (!failed) return;
  errorText += FormatText("Error creating registry keys at \\Software\\%s\r\nCode %d: %s\r\n\r\n",
                          settings.ProductRegistry.c_str(), static_cast<int>(error), SystemErrorText(error).c_str());
}
