// The fake registry: five hives of keys with typed values, kept in
// creation order, reached through handles with access rights.
#include <cstdio>
#include <cstring>

#include "platform/fake/state.h"
#include "platform/registry.h"

namespace fake {
namespace detail {

namespace {

// Keeps a tree of registry keys in memory and serves it through two doors. The plat calls go
// through handles: they resolve the handle, check rights, consult the failure injection and then
// work on the key. The fake calls take a path such as "HKLM\\Software\\X" and skip rights and
// injection, so that a test can prepare and inspect the tree. Both share the hives in the machine
// state, where HKEY_CLASSES_ROOT is a key inside the HKLM tree and not a root of its own.
struct HiveName {
  plat::KeyHandle handle;
  const char* shortName;
  const char* longName;
};
const HiveName kHives[] = {
    {plat::kHkeyClassesRoot, "HKCR", "HKEY_CLASSES_ROOT"},
    {plat::kHkeyCurrentUser, "HKCU", "HKEY_CURRENT_USER"},
    {plat::kHkeyLocalMachine, "HKLM", "HKEY_LOCAL_MACHINE"},
    {plat::kHkeyUsers, "HKU", "HKEY_USERS"},
    {plat::kHkeyCurrentConfig, "HKCC", "HKEY_CURRENT_CONFIG"},
};

// Empty parts are dropped: "A\\\\B\\" gives A and B. An empty path gives no parts, which makes
// walk return the key it started from.
std::vector<std::string> splitKey(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Names compare without case, but a key keeps the spelling it was created with.
RegKeyPtr child(const RegKeyPtr& key, const std::string& name) {
  std::string l = lower(name);
  for (auto& k : key->subKeys)
    if (lower(k->name) == l) return k;
  return nullptr;
}

// With create false the tree is left as it is and a missing part gives null. With create true the
// missing parts are added one by one. The flag behind created is set but not cleared, so the
// caller must start it at false.
RegKeyPtr walk(RegKeyPtr key, const std::string& subKey, bool create, bool* created) {
  for (const std::string& part : splitKey(subKey)) {
    RegKeyPtr next = child(key, part);
    if (!next) {
      if (!create) return nullptr;
      next = std::make_shared<RegKey>();
      next->name = part;
      // A raw back pointer: the parent owns its sub-keys through shared pointers, and an owning
      // pointer back would form a cycle that is not freed.
      next->parent = key.get();
      key->subKeys.push_back(next);
      if (created) *created = true;
    }
    key = next;
  }
  return key;
}

// Covers the whole subtree, because open handles may still hold keys below the removed one. keyOf
// reads the flag and answers kErrorKeyDeleted for them.
void markDeleted(RegKey& key) {
  key.deleted = true;
  for (auto& k : key.subKeys) markDeleted(*k);
}

// The pointer leads into the key's value list, so adding or erasing a value can make it invalid.
RegValue* findValue(RegKey& key, const std::string& name) {
  std::string l = lower(name);
  for (RegValue& v : key.values)
    if (lower(v.name) == l) return &v;
  return nullptr;
}

}  // namespace

// Denial is kept per root key, so the climb to the top decides. A key reached through
// HKEY_CLASSES_ROOT ends at the HKLM root and is denied together with it.
bool regWriteDenied(const RegKey* key) {
  if (state().writeDeniedHives.empty()) return false;
  while (key && key->parent) key = key->parent;
  return state().writeDeniedHives.count(key) != 0;
}

// Builds the path from the leaf up: "X", then "Software\X", then "HKLM\Software\X". Keys opened
// through HKEY_CLASSES_ROOT therefore show their HKLM path.
std::string regKeyPath(const RegKey* key) {
  std::string path;
  for (; key; key = key->parent) path = path.empty() ? key->name : key->name + "\\" + path;
  return path;
}

// "HKLM\\Software\\X" -> the key (HKCR paths go to HKLM\SOFTWARE\Classes).
RegKeyPtr regResolve(const std::string& keyPath, bool create) {
  // Without a backslash the whole text is the hive name and the rest is empty, so the hive's own
  // key comes back. An unknown hive gives null even when create is set.
  std::size_t cut = keyPath.find('\\');
  std::string hive = lower(keyPath.substr(0, cut));
  std::string rest = cut == std::string::npos ? std::string() : keyPath.substr(cut + 1);
  for (const HiveName& h : kHives) {
    if (hive == lower(h.shortName) || hive == lower(h.longName)) {
      auto it = state().hives.find(h.handle);
      if (it == state().hives.end()) return nullptr;
      return walk(it->second, rest, create, nullptr);
    }
  }
  return nullptr;
}

void resetRegistry() {
  State& s = state();
  for (const HiveName& h : kHives) {
    // Left for the end, since its key lies below HKLM, which must exist first.
    if (h.handle == plat::kHkeyClassesRoot) continue;
    auto key = std::make_shared<RegKey>();
    // The short name becomes the first part of the paths built by regKeyPath, whichever form a
    // caller used.
    key->name = h.shortName;
    s.hives[h.handle] = key;
  }
  // HKEY_CLASSES_ROOT shows the machine's classes, where writes land too.
  s.hives[plat::kHkeyClassesRoot] = walk(s.hives[plat::kHkeyLocalMachine], "SOFTWARE\\Classes", true, nullptr);
  walk(s.hives[plat::kHkeyCurrentUser], "Software\\Classes", true, nullptr);
}

}  // namespace detail

using namespace detail;

bool regKeyExists(const std::string& keyPath) { return regResolve(keyPath, false) != nullptr; }

// Both type and data may be null. The data comes back as stored, including any terminating zero.
bool regValue(const std::string& keyPath, const std::string& name, std::uint32_t* type, std::string* data) {
  RegKeyPtr key = regResolve(keyPath, false);
  RegValue* v = key ? findValue(*key, name) : nullptr;
  if (!v) return false;
  if (type) *type = v->type;
  if (data) *data = v->data;
  return true;
}

// Creates missing keys on the way. An existing value is overwritten in place, so it keeps its
// position and the spelling of its name; an unknown hive is ignored.
void regPut(const std::string& keyPath, const std::string& name, std::uint32_t type, const std::string& data) {
  RegKeyPtr key = regResolve(keyPath, true);
  if (!key) return;
  if (RegValue* v = findValue(*key, name)) {
    v->type = type;
    v->data = data;
  } else {
    key->values.push_back(RegValue{name, type, data});
  }
}

void regPutString(const std::string& keyPath, const std::string& name, const std::string& text) {
  regPut(keyPath, name, plat::kRegSz, text);
}

// Removes the key with everything below it. A hive root has no parent and stays.
void regRemoveKey(const std::string& keyPath) {
  RegKeyPtr key = regResolve(keyPath, false);
  if (!key || !key->parent) return;
  markDeleted(*key);
  // The local key pointer keeps the object alive while its entry is erased from this list.
  auto& list = key->parent->subKeys;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == key) {
      list.erase(it);
      break;
    }
}

// Writes the key's path, then its values, then its sub-keys in creation order. An unnamed value
// shows as "@".
static void dumpKey(const RegKey& key, std::string* out) {
  *out += regKeyPath(&key) + "\n";
  for (const RegValue& v : key.values) {
    *out += "  " + (v.name.empty() ? std::string("@") : v.name) + " = ";
    if (v.type == plat::kRegSz || v.type == plat::kRegExpandSz) {
      *out += (v.type == plat::kRegSz ? "sz: " : "expand: ") + v.data;
    } else if (v.type == plat::kRegMultiSz) {
      // The zeros between the strings become '|', so "a\0b\0\0" prints as "a|b||".
      std::string d = v.data;
      for (char& c : d)
        if (c == '\0') c = '|';
      *out += "multi: " + d;
    } else if (v.type == plat::kRegDword && v.data.size() == 4) {
      std::uint32_t n = 0;
      // The low byte is stored first, so the loop starts at the last one. Bytes 2c 01 00 00 give
      // 0, 0, 1 and then 1 * 256 + 44 = 300.
      for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(v.data[i]);
      *out += "dword: " + std::to_string(n);
    } else {
      // Exactly enough for a space, two digits and the terminating zero. The bytes are unsigned,
      // so none prints wider.
      char hex[4];
      *out += "hex(" + std::to_string(v.type) + "):";
      for (unsigned char c : v.data) {
        std::snprintf(hex, sizeof hex, " %02x", c);
        *out += hex;
      }
    }
    *out += "\n";
  }
  for (auto& k : key.subKeys) dumpKey(*k, out);
}

std::string regDump(const std::string& keyPath) {
  RegKeyPtr key = regResolve(keyPath, false);
  std::string out;
  if (key) dumpKey(*key, &out);
  return out;
}

const std::vector<std::string>& registryViewCalls() { return state().registryViewCalls; }

// Works on the root above the given key, so a path inside a hive affects the whole hive, and HKCR
// affects HKLM. A path that does not resolve changes nothing.
void denyRegistryWrites(const std::string& hive, bool denied) {
  RegKeyPtr key = regResolve(hive, false);
  const RegKey* root = key.get();
  while (root && root->parent) root = root->parent;
  if (!root) return;
  if (denied)
    state().writeDeniedHives.insert(root);
  else
    state().writeDeniedHives.erase(root);
}

}  // namespace fake

namespace plat {

using namespace fake::detail;

namespace {

// The rights that change a key: set value, create subkey, create link,
// delete, write DAC, write owner.
constexpr std::uint32_t kWriteRights = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000;

// Only a request for a changing right is refused; opening a key to read still works in a denied
// hive.
bool writeRefused(std::uint32_t access, const RegKeyPtr& key) {
  return (access & kWriteRights) && regWriteDenied(key.get());
}

// The key behind a handle, with the access it was opened with; 0 or an error.
std::int32_t keyOf(KeyHandle h, RegKeyPtr* key, std::uint32_t* access) {
  // Predefined handles come first: they need no opening, and their rights are worked out anew on
  // each call, so a denial shows at once.
  auto hive = state().hives.find(h);
  if (hive != state().hives.end()) {
    *key = hive->second;
    *access = regWriteDenied(key->get()) ? kKeyAllAccess & ~kWriteRights : kKeyAllAccess;
    return 0;
  }
  auto it = state().keys.find(h);
  if (it == state().keys.end()) return kErrorInvalidHandle;
  // The handle still exists after its key was deleted, and this code tells that case from an
  // unknown handle.
  if (it->second.key->deleted) return kErrorKeyDeleted;
  *key = it->second.key;
  *access = it->second.access;
  return 0;
}

// Records calls that ask for the 32-bit or 64-bit view and ignores the others. Callers note the
// view before injection and lookup, so failed calls are listed too.
void noteView(const char* operation, const RegKeyPtr& parent, const std::string& subKey, std::uint32_t access) {
  std::uint32_t view = access & (kKeyWow64_32Key | kKeyWow64_64Key);
  if (!view) return;
  char bits[16];
  std::snprintf(bits, sizeof bits, " 0x%x", view);
  std::string path = regKeyPath(parent.get());
  if (!subKey.empty()) path += "\\" + subKey;
  state().registryViewCalls.push_back(std::string(operation) + " " + path + bits);
}

// Gives the text that failure rules are matched against. Value calls pass the value name as sub,
// so value V of HKLM\Software\X becomes "HKLM\Software\X\V".
std::string subjectOf(const RegKeyPtr& key, const std::string& sub) {
  std::string path = regKeyPath(key.get());
  return sub.empty() ? path : path + "\\" + sub;
}

// Numbers only move up and closing gives none back, so a closed handle is not mistaken for a newer
// one.
KeyHandle openHandle(const RegKeyPtr& key, std::uint32_t access) {
  KeyHandle h = state().nextKey;
  state().nextKey += 4;
  state().keys[h] = OpenKey{key, access};
  return h;
}

}  // namespace

// An empty subKey opens the same key again under a handle with its own rights. On failure out is
// left untouched.
std::int32_t regOpenKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out) {
  RegKeyPtr key;
  std::uint32_t parentAccess = 0;
  if (std::int32_t e = keyOf(parent, &key, &parentAccess)) return e;
  noteView("regOpenKeyEx", key, subKey, access);
  if (std::uint32_t e = injectedCode("regOpenKeyEx", subjectOf(key, subKey))) return static_cast<std::int32_t>(e);
  RegKeyPtr target = walk(key, subKey, false, nullptr);
  if (!target) return kErrorFileNotFound;
  if (writeRefused(access, target)) return kErrorAccessDenied;
  *out = openHandle(target, access);
  return 0;
}

std::int32_t regCreateKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out,
                            std::uint32_t* disposition) {
  RegKeyPtr key;
  std::uint32_t parentAccess = 0;
  if (std::int32_t e = keyOf(parent, &key, &parentAccess)) return e;
  noteView("regCreateKeyEx", key, subKey, access);
  if (std::uint32_t e = injectedCode("regCreateKeyEx", subjectOf(key, subKey))) return static_cast<std::int32_t>(e);
  // First looks without creating. A refused call thus leaves no half-built path behind, and the
  // disposition can tell new from existing.
  RegKeyPtr target = walk(key, subKey, false, nullptr);
  bool created = false;
  if (!target) {
    // Creating depends on the rights of the parent handle, while opening an existing key depends
    // on the access asked for.
    if (!(parentAccess & kKeyCreateSubKey) || regWriteDenied(key.get())) return kErrorAccessDenied;
    target = walk(key, subKey, true, &created);
  } else if (writeRefused(access, target)) {
    return kErrorAccessDenied;
  }
  if (disposition) *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
  *out = openHandle(target, access);
  return 0;
}

std::int32_t regCloseKey(KeyHandle key) {
  // Predefined handles count as closed without any change and stay usable.
  if (state().hives.count(key)) return 0;
  // Goes to the handle table directly and not through keyOf, so a handle to a deleted key can
  // still be closed. A second close is an error.
  return state().keys.erase(key) ? 0 : static_cast<std::int32_t>(kErrorInvalidHandle);
}

namespace {

// Serves both read calls; asText is their one difference. The rights check comes before injection,
// so a refused read neither enters the operation log nor uses up a planned failure.
std::int32_t queryValue(KeyHandle h, const std::string& name, std::uint32_t* type, std::string* data, bool asText) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  if (!(access & kKeyQueryValue)) return kErrorAccessDenied;
  // Both reads are the same system call: one injected failure hits either.
  if (std::uint32_t e = injectedCode("regQueryValueEx", subjectOf(key, name))) return static_cast<std::int32_t>(e);
  RegValue* v = findValue(*key, name);
  if (!v) return kErrorFileNotFound;
  if (type) *type = v->type;
  if (data) {
    *data = v->data;
    // Cuts the text at its first zero: the four stored bytes "abc\0" come back as "abc". Other
    // types keep their bytes.
    if (asText && (v->type == kRegSz || v->type == kRegExpandSz)) data->resize(std::strlen(data->c_str()));
  }
  return 0;
}

}  // namespace

std::int32_t regQueryValueEx(KeyHandle h, const std::string& name, std::uint32_t* type, std::string* data) {
  return queryValue(h, name, type, data, true);
}

std::int32_t regQueryValueRaw(KeyHandle h, const std::string& name, std::uint32_t* type, std::string* data) {
  return queryValue(h, name, type, data, false);
}

namespace {

// Both writes are the same system call: one injected failure hits either.
std::int32_t storeValue(KeyHandle h, const std::string& name, std::uint32_t type, const std::string& data) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  // The hive is tested again here, because it may have been denied after the handle was opened.
  if (!(access & kKeySetValue) || regWriteDenied(key.get())) return kErrorAccessDenied;
  if (std::uint32_t e = injectedCode("regSetValueEx", subjectOf(key, name))) return static_cast<std::int32_t>(e);
  if (RegValue* v = findValue(*key, name)) {
    v->type = type;
    v->data = data;
  } else {
    key->values.push_back(RegValue{name, type, data});
  }
  return 0;
}

}  // namespace

std::int32_t regSetValueEx(KeyHandle h, const std::string& name, std::uint32_t type, const std::string& data) {
  // The zero is appended as a char. A "\0" literal would count as an empty string and add nothing.
  return storeValue(h, name, type, TextNeedsTerminator(type, data) ? data + '\0' : data);
}

std::int32_t regSetValueRaw(KeyHandle h, const std::string& name, std::uint32_t type, const std::string& data) {
  return storeValue(h, name, type, data);
}

std::int32_t regDeleteValue(KeyHandle h, const std::string& name) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  if (!(access & kKeySetValue) || regWriteDenied(key.get())) return kErrorAccessDenied;
  if (std::uint32_t e = injectedCode("regDeleteValue", subjectOf(key, name))) return static_cast<std::int32_t>(e);
  std::string l = lower(name);
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (lower(it->name) == l) {
      // Erasing invalidates the iterator, so the function returns straight away.
      key->values.erase(it);
      return 0;
    }
  }
  return kErrorFileNotFound;
}

// The access argument serves the view record; an empty subKey means the key behind the handle
// itself.
std::int32_t regDeleteKey(KeyHandle parent, const std::string& subKey, std::uint32_t access) {
  RegKeyPtr key;
  std::uint32_t parentAccess = 0;
  if (std::int32_t e = keyOf(parent, &key, &parentAccess)) return e;
  noteView("regDeleteKey", key, subKey, access);
  if (std::uint32_t e = injectedCode("regDeleteKey", subjectOf(key, subKey))) return static_cast<std::int32_t>(e);
  RegKeyPtr target = walk(key, subKey, false, nullptr);
  if (!target) return kErrorFileNotFound;
  // Keys with sub-keys and the hives themselves cannot be deleted.
  if (!target->subKeys.empty() || !target->parent || regWriteDenied(target.get())) return kErrorAccessDenied;
  // The key behind HKEY_CLASSES_ROOT has a parent, so the parent test above does not catch it.
  // This loop does.
  for (auto& h : state().hives)
    if (h.second == target) return kErrorAccessDenied;
  markDeleted(*target);
  auto& list = target->parent->subKeys;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == target) {
      list.erase(it);
      break;
    }
  return 0;
}

// The index follows creation order. Deleting a key moves the later ones down by one, so a caller
// that deletes while listing should go from the last index to the first or stay at 0.
std::int32_t regEnumKey(KeyHandle h, std::uint32_t index, std::string* name) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  if (!(access & kKeyEnumerateSubKeys)) return kErrorAccessDenied;
  if (std::uint32_t e = injectedCode("regEnumKey", subjectOf(key, ""))) return static_cast<std::int32_t>(e);
  if (index >= key->subKeys.size()) return kErrorNoMoreItems;
  *name = key->subKeys[index]->name;
  return 0;
}

std::int32_t regEnumValue(KeyHandle h, std::uint32_t index, std::string* name) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  if (!(access & kKeyQueryValue)) return kErrorAccessDenied;
  if (std::uint32_t e = injectedCode("regEnumValue", subjectOf(key, ""))) return static_cast<std::int32_t>(e);
  if (index >= key->values.size()) return kErrorNoMoreItems;
  *name = key->values[index].name;
  return 0;
}

// There is nothing to write out; the call checks the handle and lets a planned failure through.
std::int32_t regFlushKey(KeyHandle h) {
  RegKeyPtr key;
  std::uint32_t access = 0;
  if (std::int32_t e = keyOf(h, &key, &access)) return e;
  return static_cast<std::int32_t>(injectedCode("regFlushKey", subjectOf(key, "")));
}

}  // namespace plat

namespace fake {

// Decodes the value that holds renames due at the next restart: zero-ended strings in pairs of
// source and target, where an empty target means delete.
std::vector<PendingRename> pendingRenames() {
  std::vector<PendingRename> out;
  std::string data;
  if (!regValue("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations", nullptr,
                &data))
    return out;
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < data.size()) {
    // One deletion stored as source, empty target and end mark splits into three items. The odd
    // count shows that the last is the end mark, so it goes and one pair stays.
    std::size_t end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    items.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  // The list ends in an empty string; pairs before it are source, target.
  if (!items.empty() && items.back().empty() && items.size() % 2 == 1) items.pop_back();
  auto strip = [](std::string s, bool* replace) {
    if (!s.empty() && s[0] == '!') {
      if (replace) *replace = true;
      s = s.substr(1);
    }
    if (s.compare(0, 4, "\\??\\") == 0) s = s.substr(4);
    return s;
  };
  // The i + 1 bound leaves out a last item that has no partner.
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    PendingRename r;
    r.from = strip(items[i], nullptr);
    r.to = strip(items[i + 1], &r.replace);
    out.push_back(r);
  }
  return out;
}

}  // namespace fake
