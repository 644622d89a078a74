// The shared-file lists and the SharedDLLs reference counts.
#include "actions/shared_files.h"

#include "actions/registry_key.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "sg_core/little_endian.h"

std::vector<std::string> sharedList;
std::vector<std::string> comServers;
std::vector<std::string> typeLibraries;
std::string sharedFilesText;

namespace {

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kTypeLibraryMarker = '\xA9';

// The file's count in *count (a missing value counts as 0); false when the
// value is there but could not be read.
bool readCount(plat::KeyHandle key, const std::string& path, std::uint32_t* count) {
  std::uint32_t type = 0;
  std::string data;
  *count = 0;
  const std::int32_t error = plat::regQueryValueEx(key, path, &type, &data);
  if (error != 0) return error == static_cast<std::int32_t>(plat::kErrorFileNotFound);
  if (type == plat::kRegDword && data.size() >= 4) *count = LoadLittleEndian32(data, 0);
  return true;
}

bool writeCount(plat::KeyHandle key, const std::string& path, std::uint32_t count) {
  NoteValueChange(plat::kHkeyLocalMachine, kSharedDllsKey, path);
  return plat::regSetValueEx(key, path, plat::kRegDword, LittleEndian32Bytes(count)) == 0;
}

// The counts of the earlier installation, so that a reinstallation leaves
// each file's count as it was instead of raising it twice.
void releasePreviousCounts(plat::KeyHandle key) {
  std::string item;
  while (!sharedFilesText.empty() && TakeSharedItem(sharedFilesText, &item)) {
    const std::string path = WithoutSharedMarker(item);
    std::uint32_t count = 0;
    // An unreadable count is left as it is: taken for 0, its value would be
    // deleted under the other products that still count the file.
    if (!readCount(key, path, &count)) continue;
    if (count <= 1) {
      NoteValueChange(plat::kHkeyLocalMachine, kSharedDllsKey, path);
      plat::regDeleteValue(key, path);
    } else {
      writeCount(key, path, count - 1);
    }
  }
}

}  // namespace

std::string SharedFileMarker(std::int32_t kind, bool shared) {
  switch (kind) {
    case 1: return shared ? " " : "";
    case 6: return " ";
    case 7: return shared ? " " : "^";
    case 8: return shared ? " " : std::string(1, kTypeLibraryMarker);
    default: return "";
  }
}

std::string WithoutSharedMarker(const std::string& entry) {
  std::string path = entry;
  for (char marker : {'^', ' ', kTypeLibraryMarker})
    if (!path.empty() && path.back() == marker) path.pop_back();
  return path;
}

bool TakeSharedItem(std::string& text, std::string* item) {
  if (text.empty() || text[0] != '"') return false;
  std::string taken;
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    if (text[i] != '"') {
      taken += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '"') {
      taken += '"';
      ++i;
    } else {
      ++i;
      break;
    }
  }
  if (taken.empty()) return false;
  if (i < text.size() && text[i] == ';') ++i;
  text.erase(0, i);
  *item = taken;
  return true;
}

void addToSharedLists(const FileRecordFields& record, const std::string& target) {
  const std::int32_t kind = record.DestinationKind;
  if (kind != 1 && kind < 6) return;
  if (kind > 8) return;
  sharedList.push_back(target + SharedFileMarker(kind, (record.FileFlags & kFileShared) != 0));
  if (kind == 7) comServers.push_back(target);
  if (kind == 8) typeLibraries.push_back(target);
}

void CountSharedFiles() {
  // With no count to raise and none to release there is nothing to do, and
  // a machine without the SharedDLLs key (a fresh Wine prefix has none) must
  // not report a failure that did not happen.
  if (sharedList.empty() && !(reinstall && !sharedFilesText.empty())) return;
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(plat::kHkeyLocalMachine, kSharedDllsKey, plat::kKeyQueryValue | plat::kKeySetValue, &key) !=
      0) {
    errorText += "Registry error: unable to increment shared file reference counts.\r\n\r\n";
    return;
  }
  if (reinstall) releasePreviousCounts(key);
  for (const std::string& entry : sharedList) {
    const std::string path = WithoutSharedMarker(entry);
    // A reference that could not be raised is not listed for the
    // uninstaller: releasing it would take another product's reference,
    // and with the last one the file that product still uses.
    std::uint32_t count = 0;
    if (!readCount(key, path, &count) || !writeCount(key, path, count + 1)) continue;
    if (!sharedFilesText.empty()) sharedFilesText += ';';
    sharedFilesText += "\"" + entry + "\"";
  }
  plat::regCloseKey(key);
}
