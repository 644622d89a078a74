#include "actions/rollback_anchor.h"

#include <cstdio>

#include "actions/registry_key.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

constexpr char kProductKey[] = "Software\\Vorlune Setup";
constexpr char kAnchorKey[] = "Software\\Vorlune Setup\\Rollback";

// An elevated run trusts only what other users cannot write: an anchor in
// HKCU (which a program of the same user can write) never makes it act.
plat::KeyHandle anchorRoot() { return plat::isUserAdministrator() ? plat::kHkeyLocalMachine : plat::kHkeyCurrentUser; }

}  // namespace

bool ReadJournalAnchor(const std::string& uninstallName, JournalAnchor* out) {
  *out = JournalAnchor();
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(anchorRoot(), kAnchorKey, plat::kKeyQueryValue, &key) != 0) return false;
  std::uint32_t type = 0;
  std::string data;
  const bool found = plat::regQueryValueEx(key, uninstallName, &type, &data) == 0 && type == plat::kRegSz;
  plat::regCloseKey(key);
  const std::size_t blank = data.find(' ');
  if (!found || blank == 0 || blank == std::string::npos || blank + 1 == data.size()) return false;
  out->token = data.substr(0, blank);
  out->path = data.substr(blank + 1);
  return true;
}

bool WriteJournalAnchor(const std::string& uninstallName, const JournalAnchor& anchor) {
  plat::KeyHandle key = 0;
  if (plat::regCreateKeyEx(anchorRoot(), kAnchorKey, plat::kKeySetValue, &key, nullptr) != 0) return false;
  const bool written = plat::regSetValueEx(key, uninstallName, plat::kRegSz, anchor.token + " " + anchor.path) == 0;
  plat::regCloseKey(key);
  return written;
}

void RemoveJournalAnchor(const std::string& uninstallName) {
  const plat::KeyHandle root = anchorRoot();
  plat::KeyHandle key = 0;
  if (plat::regOpenKeyEx(root, kAnchorKey, plat::kKeySetValue, &key) != 0) return;
  plat::regDeleteValue(key, uninstallName);
  plat::regCloseKey(key);
  // Another product's anchor, or anything else in our key, stays.
  for (const char* path : {kAnchorKey, kProductKey}) DeleteRegistryKey(root, path, kRegOnlyWhenEmpty);
}

std::string NewJournalToken() {
  // Not a secret: it tells this run's journal from another file of the same
  // name (journal files are guarded by the folder they lie in, see
  // JournalPath).
  static std::uint32_t calls = 0;
  plat::SystemTime t;
  plat::getSystemTime(&t);
  std::uint64_t mix = 0xCBF29CE484222325ull;
  for (std::uint32_t part : {static_cast<std::uint32_t>(t.year) << 16 | t.month << 8 | t.day,
                             static_cast<std::uint32_t>(t.hour) << 16 | t.minute << 8 | t.second,
                             static_cast<std::uint32_t>(t.milliseconds), plat::getTickCount(),
                             plat::getCurrentProcessId(), ++calls}) {
    mix = (mix ^ part) * 0x100000001B3ull;
    mix ^= mix >> 29;
  }
  char text[20];
  std::snprintf(text, sizeof text, "%08X%08X", static_cast<unsigned>(mix >> 32), static_cast<unsigned>(mix));
  return text;
}
