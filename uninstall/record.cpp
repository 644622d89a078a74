// Writing and reading the uninstall record in the registry.
#include "uninstall/record.h"

#include <cstdio>

#include "actions/fonts.h"
#include "actions/folder_variables.h"
#include "actions/registry_entry.h"
#include "actions/registry_key.h"
#include "actions/shared_files.h"
#include "actions/write_installed_file.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"
#include "sg_core/paths.h"
#include "sg_core/system_error.h"
#include "ui/pages.h"
#include "uninstall/registry_changes.h"

namespace {

std::string numberBytes(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// What the record's values held before is kept for a rollback.
void noteRecordValue(const std::string& name) {
  NoteValueChange(plat::kHkeyLocalMachine, uninstallRecordKey(uninstallName), name);
}

// False when the value could not be written (or removed, when it was there).
bool store(plat::KeyHandle key, const RecordValue& v) {
  noteRecordValue(v.name);
  if (v.remove) {
    const std::int32_t e = plat::regDeleteValue(key, v.name);
    return e == 0 || e == static_cast<std::int32_t>(plat::kErrorFileNotFound);
  }
  if (v.number) return plat::regSetValueEx(key, v.name, plat::kRegDword, numberBytes(v.value)) == 0;
  return plat::regSetValueEx(key, v.name, plat::kRegSz, v.text) == 0;
}

std::string uninstallFolder() { return JoinPath(installDir, settings.UninstallSubdir); }

RecordSource recordSource() {
  RecordSource source;
  source.uninstallerPath = JoinPath(uninstallFolder(), settings.UninstallerName);
  source.uninstallName = uninstallName;
  source.productName = productName;
  source.ownPath = ownPath;
  source.sharedDir = "%SharedDir%";
  ExpandFolderVariables(source.sharedDir);
  source.fontList = fontList;
  source.sharedFilesText = sharedFilesText;
  source.fallbackTitle = LanguageString(0);
  source.installDir = installDir;
  source.installDate = FormatNow("m/d/y h:ii:ssap");
  source.folderHeldFiles = folderHeldFiles;
  return source;
}

// Stores every value; false when one of the record's own values could not
// be stored (the uninstaller needs all of them: without InstallLocation it
// refuses to run) or the read-back of UninstallString differs.
bool storeRecordValues(plat::KeyHandle key) {
  RecordSource source = recordSource();
  std::vector<RecordValue> values = recordValuesBefore(settings, source);
  bool stored = true;
  for (const RecordValue& v : values) stored = store(key, v) && stored;
  for (const UninstallData& entry : settings.RegistryEntries) {
    UninstallData expanded = entry;
    ExpandFolderVariables(expanded.Data);
    if (expanded.ValuePath.find('\\') == std::string::npos) noteRecordValue(expanded.ValuePath);
    if (!StoreRegistryEntry(key, expanded)) {
      char line[2048];
      std::snprintf(line, sizeof line, "Failed to save data in registry key \"%s\": %s", entry.ValuePath.c_str(),
                    SystemErrorText(plat::getLastError()).c_str());
      errorText += line;
    }
  }
  for (const RecordValue& v : recordValuesAfter(source)) stored = store(key, v) && stored;
  return readRecordText(key, "UninstallString") == values.front().text && stored;
}

}  // namespace

std::string readRecordText(std::uintptr_t key, const std::string& name) {
  std::uint32_t type = 0;
  std::string data;
  if (plat::regQueryValueEx(key, name, &type, &data) != 0) return std::string();
  if (type != plat::kRegSz && type != plat::kRegExpandSz) return std::string();
  return data;
}

std::uint32_t readRecordNumber(std::uintptr_t key, const std::string& name, std::uint32_t fallback) {
  std::uint32_t type = 0;
  std::string data;
  if (plat::regQueryValueEx(key, name, &type, &data) != 0 || type != plat::kRegDword || data.size() < 4)
    return fallback;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[i]);
  return value;
}

void writeUninstallRecord() {
  if (!settings.ProductFlags.word1Has(kWord1UninstallSupport)) return;
  std::string uninstallerPath = JoinPath(uninstallFolder(), settings.UninstallerName);
  // The uninstaller carries the time the builder gave it; none leaves the
  // time of the write.
  const StoredTime& t = settings.UninstallerTime;
  DateTime time;
  if (t.isSet()) {
    SetDate(time, t.month, t.day, t.year);
    time.hour = t.hour;
    time.minute = t.minute;
    time.second = t.second;
  }
  WriteInstalledFile(uninstallerPath, uninstallerImage.data(), static_cast<std::int32_t>(uninstallerImage.size()),
                     t.isSet() && IsValidDate(time) ? &time : nullptr, errorText, 0, true);
  bool recorded = false;
  plat::KeyHandle key = 0;
  NoteKeyCreation(plat::kHkeyLocalMachine, uninstallRecordKey(uninstallName));
  if (plat::regCreateKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(uninstallName),
                           plat::kKeyQueryValue | plat::kKeySetValue, &key, nullptr) == 0)
    recorded = storeRecordValues(key);
  if (!settings.InstallDirValue.empty()) {
    UninstallData folder;
    folder.ValuePath = settings.InstallDirValue;
    folder.Type = 1;
    folder.Data = installDir;
    StoreRegistryEntry(0, folder);
  }
  // Last, once every write outside the product's keys is made (the folder
  // value above is one). The list lives in the record, which only an
  // administrator can change: its lines say which values the uninstaller
  // writes back, with what data, anywhere in the registry.
  if (key) {
    RecordValue changes;
    changes.name = kRegistryChangesValue;
    changes.text = registryChangeLines;
    changes.remove = registryChangeLines.empty();
    recorded = store(key, changes) && recorded;
    plat::regCloseKey(key);
  }
  if (!recorded)
    errorText += "Unable to save the uninstall information to the registry.  Uninstall will not work properly.\r\n\r\n";
}

bool isProductInstalled(const std::string& name, std::string& installLocation) {
  installLocation.clear();
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, uninstallRecordKey(name), plat::kKeyQueryValue, &key) != 0)
    return false;
  std::uint32_t type = 0;
  std::string data;
  bool installed = plat::regQueryValueEx(key, "UninstallString", &type, &data) == 0 ||
                   plat::regQueryValueEx(key, "QuietUninstallString", &type, &data) == 0;
  if (installed) installLocation = readRecordText(key, "InstallLocation");
  plat::regCloseKey(key);
  return installed;
}
