// Text rules of the registry layer: root prefixes, value paths, the
// number form of registry entries.
#include <cctype>

#include "actions/registry_key.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace {

// Finds registry roots in one table and cuts paths into their parts. SplitRegistryPath looks a
// root up by prefix, RootDisplayName and RootCode by handle, and RootFromCode by code, so a new
// table row reaches all four. IsSafeKeyPath stands apart from the table and judges only the path
// below a root.
struct Root {
  const char* prefix;
  plat::KeyHandle handle;
  const char* displayName;
  // The root in the uninstall record's RegistryChanges lines; none for
  // HKEY_DYN_DATA, which the system makes anew at every start, so that
  // nothing in it is recorded to be put back.
  const char* code;
};
// Prefixes must be upper case, since only the compared text is converted.
const Root kRoots[] = {
    {"\\HKLM\\", plat::kHkeyLocalMachine, "HKEY_LOCAL_MACHINE\\", "HKLM"},
    {"\\HKCU\\", plat::kHkeyCurrentUser, "HKEY_CURRENT_USER\\", "HKCU"},
    {"\\HKCR\\", plat::kHkeyClassesRoot, "HKEY_CLASSES_ROOT\\", "HKCR"},
    {"\\HKU\\", plat::kHkeyUsers, "HKEY_USERS\\", "HKU"},
    {"\\HKCC\\", plat::kHkeyCurrentConfig, "HKEY_CURRENT_CONFIG\\", "HKCC"},
    {"\\HKDD\\", kHkeyDynData, "HKEY_DYN_DATA\\", ""},
};

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool IsSafeKeyPath(const std::string& path) {
  if (path.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A leading, doubled or trailing backslash yields an empty part and ends here.
    if (part.find_first_not_of(" \t\r\n") == std::string::npos) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool SplitRegistryPath(const std::string& path, plat::KeyHandle* root, std::string* subKey) {
  for (const Root& r : kRoots) {
    // "\HKLM\" alone matches and gives an empty subKey.
    if (!startsWithIgnoringCase(path, r.prefix)) continue;
    *root = r.handle;
    *subKey = path.substr(std::char_traits<char>::length(r.prefix));
    return true;
  }
  plat::setLastError(plat::kErrorBadPathname);
  return false;
}

bool SplitValuePath(const std::string& path, std::string* keyPath, std::string* valueName) {
  // "A\B\v" gives "A\B" and "v"; a trailing backslash gives an empty value name.
  std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) {
    keyPath->clear();
    *valueName = path;
    return false;
  }
  *keyPath = path.substr(0, cut);
  *valueName = path.substr(cut + 1);
  return true;
}

std::string RootDisplayName(plat::KeyHandle root) {
  for (const Root& r : kRoots)
    if (r.handle == root) return r.displayName;
  return std::string();
}

std::string RootCode(plat::KeyHandle root) {
  for (const Root& r : kRoots)
    if (r.handle == root) return r.code;
  return std::string();
}

bool RootFromCode(const std::string& code, plat::KeyHandle* root) {
  for (const Root& r : kRoots) {
    // The empty code is refused first, or it would match HKEY_DYN_DATA.
    if (code.empty() || code != r.code) continue;
    *root = r.handle;
    return true;
  }
  return false;
}

// "12ab" gives 12, and " 5" gives 0 because the blank is no digit.
std::uint32_t RegistryEntryNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  // Negation wraps within 32 bits: "-1" gives 4294967295.
  return negative ? 0u - value : value;
}
