// The lines of the record's RegistryChanges value: recorded while the
// installation writes, undone by the uninstaller.
#include "uninstall/registry_changes.h"

#include <cstdlib>

#include "actions/folder_variables.h"
#include "actions/fonts.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "sg_core/file_tests.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"

std::string registryChangeLines;

// "x" and two hex digits per byte.
std::string HexField(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out = "x";
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseHexField(const std::string& field, std::string* out) {
  if (field.empty() || field[0] != 'x' || field.size() % 2 == 0) return false;
  out->clear();
  for (std::size_t i = 1; i < field.size(); i += 2) {
    int high = digit(field[i]), low = digit(field[i + 1]);
    if (high < 0 || low < 0) return false;
    *out += static_cast<char>(high << 4 | low);
  }
  return true;
}

namespace {

std::string hex(const std::string& bytes) { return HexField(bytes); }
bool unhex(const std::string& field, std::string* out) { return ParseHexField(field, out); }

// The non-empty pieces of a text between any of the separators.
std::vector<std::string> pieces(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of(separators, at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// True when an equal change (same kind and place) is already listed.
bool listed(const RegistryChange& change) {
  std::size_t at = 0;
  while (at < registryChangeLines.size()) {
    std::size_t end = registryChangeLines.find("\r\n", at);
    if (end == std::string::npos) end = registryChangeLines.size();
    RegistryChange known;
    if (parseRegistryChange(registryChangeLines.substr(at, end - at), &known) && known.kind == change.kind &&
        known.root == change.root && EqualsIgnoringCase(known.key, change.key) &&
        (change.kind == RegistryChange::kCreatedKey ? true
         : change.kind == RegistryChange::kValue   ? known.name == change.name
                                                   : EqualsIgnoringCase(known.name, change.name)))
      return true;
    at = end + 2;
  }
  return false;
}

void add(const RegistryChange& change) {
  if (listed(change)) return;
  registryChangeLines += registryChangeLine(change) + "\r\n";
}

// A plain file name: no folder part, no drive, not "." or "..".
bool plainFileName(const std::string& name) {
  return !IsBlankName(name) && name.find_first_of("\\/:") == std::string::npos && name != "." && name != "..";
}

// Each undo is true when nothing of the change is left to do.
bool undoValue(const RegistryChange& change) {
  RegistryKey key;
  if (key.open(change.root, change.key, kRegOpenExisting, plat::kKeyRead | plat::kKeyWrite) == kRegOpenFailed)
    return plat::getLastError() == plat::kErrorFileNotFound;  // a key that is gone holds nothing of ours
  return key.writeValue(change.name, change.before);
}

// True when `key` is `parent` or lies below it.
bool within(const std::string& key, const std::string& parent) {
  return key.size() >= parent.size() && EqualsIgnoringCase(key.substr(0, parent.size()), parent) &&
         (key.size() == parent.size() || key[parent.size()] == '\\');
}

// `left`: the changes not undone so far, all of them deeper in the list.
bool undoCreatedKey(const RegistryChange& change, const std::vector<RegistryChange>& left) {
  const int result = DeleteRegistryKey(change.root, change.key, kRegOnlyWhenEmpty);
  if (result != kRegKeyNotEmpty) return result != kRegKeyFailed;
  // A key that holds something else by now is another's too and stays;
  // one that still holds a change of ours to undo is tried again with it.
  for (const RegistryChange& pending : left)
    if (pending.kind != RegistryChange::kFontFile && pending.root == change.root && within(pending.key, change.key))
      return false;
  return true;
}

bool undoFontFile(const std::string& fileName) {
  std::string fontDir = "%FontDir%";
  ExpandFolderVariables(fontDir);
  RemoveFontResourceFile(fileName);
  const std::string path = JoinPath(fontDir, fileName);
  return RemoveFile(path) || !FileExists(path);
}

}  // namespace

std::string registryChangeLine(const RegistryChange& change) {
  switch (change.kind) {
    case RegistryChange::kValue: {
      std::string line = "value " + RootCode(change.root) + " " + hex(change.key) + " " + hex(change.name) + " ";
      if (!change.before.present) return line + "-";
      return line + std::to_string(change.before.type) + " " + hex(change.before.data);
    }
    case RegistryChange::kCreatedKey:
      return "key " + RootCode(change.root) + " " + hex(change.key);
    case RegistryChange::kFontFile:
      return "fontfile " + hex(change.name);
  }
  return std::string();
}

bool parseRegistryChange(const std::string& line, RegistryChange* out) {
  *out = RegistryChange();
  std::vector<std::string> f = pieces(line, " ");
  if (f.size() == 2 && f[0] == "fontfile") {
    out->kind = RegistryChange::kFontFile;
    return unhex(f[1], &out->name) && plainFileName(out->name);
  }
  if (f.size() < 3 || !RootFromCode(f[1], &out->root) || !unhex(f[2], &out->key) || !IsSafeKeyPath(out->key))
    return false;
  if (f[0] == "key" && f.size() == 3) {
    out->kind = RegistryChange::kCreatedKey;
    return true;
  }
  if (f[0] != "value" || f.size() < 5 || !unhex(f[3], &out->name)) return false;
  out->kind = RegistryChange::kValue;
  if (f.size() == 5 && f[4] == "-") return true;
  if (f.size() != 6 || f[4].find_first_not_of("0123456789") != std::string::npos || f[4].size() > 10) return false;
  out->before.present = true;
  out->before.type = static_cast<std::uint32_t>(std::strtoul(f[4].c_str(), nullptr, 10));
  return unhex(f[5], &out->before.data);
}

std::vector<std::string> registryChangeList(const std::string& text) { return pieces(text, "\r\n"); }

void continueRegistryChanges(const std::string& earlierText) {
  registryChangeLines.clear();
  RegistryChange change;
  for (const std::string& line : registryChangeList(earlierText))
    if (parseRegistryChange(line, &change)) add(change);
}

void recordValueBefore(plat::KeyHandle root, const std::string& key, const std::string& name,
                       const RegistryValue& before) {
  RegistryChange change;
  change.kind = RegistryChange::kValue;
  change.root = root;
  change.key = key;
  change.name = name;
  change.before = before;
  if (IsSafeKeyPath(key) && !RootCode(root).empty()) add(change);
}

void recordCreatedKey(plat::KeyHandle root, const std::string& key) {
  RegistryChange change;
  change.kind = RegistryChange::kCreatedKey;
  change.root = root;
  change.key = key;
  if (IsSafeKeyPath(key) && !RootCode(root).empty()) add(change);
}

void recordFontFile(const std::string& fileName) {
  RegistryChange change;
  change.kind = RegistryChange::kFontFile;
  change.name = fileName;
  if (plainFileName(fileName)) add(change);
}

int openRecordingCreatedKeys(RegistryKey& key, plat::KeyHandle root, const std::string& subKey,
                             std::uint32_t access) {
  // The keys that are missing now, shallowest first; recorded only once the
  // open has made them.
  std::vector<std::string> missing;
  if (IsSafeKeyPath(subKey)) {
    for (std::size_t end = 0; end != std::string::npos;) {
      end = subKey.find('\\', end + 1);
      std::string prefix = subKey.substr(0, end);
      plat::KeyHandle probe = 0;
      const std::int32_t e = plat::regOpenKeyEx(root, prefix, plat::kKeyQueryValue, &probe);
      if (e == 0) plat::regCloseKey(probe);
      // Only a key that is not there is ours once made: one the probe may
      // not open (access denied) is another's, and would otherwise be
      // deleted at uninstall once it is empty.
      if (e == static_cast<std::int32_t>(plat::kErrorFileNotFound)) missing.push_back(prefix);
    }
  }
  int opened = key.open(root, subKey, 0, access);
  if (opened != kRegOpenFailed)
    for (const std::string& created : missing) recordCreatedKey(root, created);
  return opened;
}

std::vector<std::string> undoRegistryChanges(const std::vector<std::string>& lines, bool* fontRemoved) {
  std::vector<std::string> left;
  std::vector<RegistryChange> pending;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    RegistryChange change;
    if (!parseRegistryChange(*line, &change)) continue;
    bool done = false;
    switch (change.kind) {
      case RegistryChange::kValue:
        done = undoValue(change);
        break;
      case RegistryChange::kCreatedKey:
        done = undoCreatedKey(change, pending);
        break;
      case RegistryChange::kFontFile:
        done = undoFontFile(change.name);
        if (fontRemoved) *fontRemoved = true;
        break;
    }
    if (done) continue;
    left.insert(left.begin(), *line);
    pending.push_back(change);
  }
  return left;
}
