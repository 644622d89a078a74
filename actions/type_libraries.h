// Type-library registration (oleaut32), used by the installation and by
// the uninstaller. Failures leave the call's HRESULT as the last error.
#pragma once

#include <string>

bool RegisterTypeLibrary(const std::string& path);
bool UnregisterTypeLibrary(const std::string& path);
