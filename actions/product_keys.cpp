// The product's own registry keys, for the product to fill later.
#include "actions/product_keys.h"

#include <cstdio>

#include "actions/registry_key.h"
#include "archive/settings.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/system_error.h"

void CreateProductKeys() {
  if (settings.ProductRegistry.empty()) return;
  const std::string subKey = "Software\\" + settings.ProductRegistry;
  bool failed = false;
  std::uint32_t error = 0;
  for (plat::KeyHandle root : {plat::kHkeyCurrentUser, plat::kHkeyLocalMachine}) {
    RegistryKey key;
    if (key.open(root, subKey, 0, plat::kKeyRead | plat::kKeyWrite) == kRegOpenFailed) {
      failed = true;
      error = plat::getLastError();
    }
  }
  if (!failed) return;
  std::string reason = SystemErrorText(error);
  std::vector<char> line(settings.ProductRegistry.size() + reason.size() + 96);
  std::snprintf(line.data(), line.size(), "Error creating registry keys at \\Software\\%s\r\nCode %d: %s\r\n\r\n",
                settings.ProductRegistry.c_str(), static_cast<int>(error), reason.c_str());
  errorText += line.data();
}
