// The author's registry values: a full path names its own key, a bare
// name a value of the uninstall record's key.
#include "actions/registry_entry.h"

#include "actions/registry_key.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "uninstall/registry_changes.h"

namespace {

constexpr std::uint32_t kEntryAccess = 0x2000F;  // read, set, create subkeys, enumerate

RegistryData entryData(const UninstallData& entry) {
  RegistryData data;
  if (entry.Type == 4) {
    data.isNumber = true;
    data.number = RegistryEntryNumber(entry.Data);
  } else {
    data.text = entry.Data;
  }
  return data;
}

}  // namespace

bool StoreRegistryEntry(plat::KeyHandle recordKey, const UninstallData& entry) {
  std::uint32_t options = kRegEmptyDeletes | (entry.Type == 2 ? static_cast<std::uint32_t>(kRegTextAsExpand) : 0u);
  std::string keyPath, valueName;
  if (!SplitValuePath(entry.ValuePath, &keyPath, &valueName)) {
    std::int32_t e = RegWriteData(recordKey, entry.ValuePath, entryData(entry), options);
    plat::setLastError(static_cast<std::uint32_t>(e));
    return e == 0;
  }
  // A value outside the record's key belongs to the system or to another
  // program as well: what it held before, and the keys made for it, are
  // recorded first, so the uninstaller can give it back (or take it away).
  plat::KeyHandle root = 0;
  std::string subKey;
  if (!SplitRegistryPath(keyPath, &root, &subKey)) return false;
  RegistryKey key;
  if (openRecordingCreatedKeys(key, root, subKey, kEntryAccess) == kRegOpenFailed) return false;
  RegistryValue before;
  if (!key.readValue(valueName, &before)) return false;
  recordValueBefore(root, subKey, valueName, before);
  return key.writeData(valueName, entryData(entry), options);
}

std::string ReadRegistryEntry(const std::string& valuePath) {
  std::string keyPath, valueName, text;
  SplitValuePath(valuePath, &keyPath, &valueName);
  RegistryKey key;
  if (key.openPath(keyPath, kRegOpenExisting, plat::kKeyRead) == kRegOpenFailed) return text;
  key.readText(valueName, &text);
  return text;
}
