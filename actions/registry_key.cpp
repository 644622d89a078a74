// The registry wrapper over the platform's registry calls.
//
// Keys the installer creates get the default security of their parent.
// They are never opened up to every user: such a key (the uninstall record,
// for one) holds command lines that an administrator later runs.
#include "actions/registry_key.h"

#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "report/ui_hooks.h"
#include "sg_core/little_endian.h"
#include "sg_core/system_error.h"

namespace {

// Reads, writes, opens and deletes registry keys and values, turning platform error codes into
// results plus the thread's last error. The free functions work on a raw handle; the writing
// members of RegistryKey announce the change to the hooks, check that a key is open and hand the
// error code to report(). Opening goes through openFrom(), which announces keys about to be
// created. open() starts a new chain, openSubKey() pushes the current key and close() pops it, so
// that root_ and path_ keep naming the open key for the hooks.
constexpr std::uint32_t kErrorUnsupportedType = 1630;
constexpr std::uint32_t kDeleteAccess = 0x10000;

// Binary wins when both bits are given, because it is tested first.
std::uint32_t textType(std::uint32_t options) {
  if (options & kRegTextAsBinary) return plat::kRegBinary;
  if (options & kRegTextAsExpand) return plat::kRegExpandSz;
  return plat::kRegSz;
}

// A value that is already gone counts as deleted, so writing empty data twice succeeds both times.
std::int32_t deleteIfPresent(plat::KeyHandle key, const std::string& name) {
  std::int32_t e = plat::regDeleteValue(key, name);
  return e == static_cast<std::int32_t>(plat::kErrorFileNotFound) ? 0 : e;
}

// Builds the number from the highest byte down, whatever the machine's byte order: bytes 01 02 00
// 00 give 0x0201, or 513. Missing high bytes count as zero, empty data gives 0, and bytes after
// the fourth are ignored.
std::uint32_t fromLittleEndian(const std::string& bytes) {
  std::uint32_t n = 0;
  for (std::size_t i = bytes.size() < 4 ? bytes.size() : 4; i-- > 0;)
    n = n << 8 | static_cast<unsigned char>(bytes[i]);
  return n;
}

}  // namespace

std::int32_t RegWriteText(plat::KeyHandle key, const std::string& name, const std::string& text,
                          std::uint32_t options) {
  // Without kRegEmptyDeletes an empty text is stored as an empty value.
  if (text.empty() && (options & kRegEmptyDeletes)) return deleteIfPresent(key, name);
  // The platform stores a text with its terminating zero, as readers expect.
  return plat::regSetValueEx(key, name, textType(options), text);
}

std::int32_t RegWriteNumber(plat::KeyHandle key, const std::string& name, std::uint32_t number,
                            std::uint32_t options) {
  if (number == 0 && (options & kRegEmptyDeletes)) return deleteIfPresent(key, name);
  return plat::regSetValueEx(key, name, plat::kRegDword, LittleEndian32Bytes(number));
}

// isNumber alone decides which member is written; the other one is ignored, as are the text type
// bits for a number.
std::int32_t RegWriteData(plat::KeyHandle key, const std::string& name, const RegistryData& data,
                          std::uint32_t options) {
  return data.isNumber ? RegWriteNumber(key, name, data.number, options)
                       : RegWriteText(key, name, data.text, options);
}

// Calls itself with the opened key as parent, because Windows refuses to delete a key that still
// has subkeys. A failure part way leaves the subkeys deleted so far deleted.
int DeleteRegistryKey(plat::KeyHandle parent, const std::string& subKey, std::uint32_t options) {
  // An empty name (or one with empty parts) may open the parent itself:
  // the deletion would take everything below it.
  if (!IsSafeKeyPath(subKey)) {
    plat::setLastError(plat::kErrorBadPathname);
    return kRegKeyFailed;
  }
  plat::KeyHandle key = 0;
  // Asking for the delete right at opening makes a key that may not be deleted fail here, before
  // any of its subkeys is gone.
  std::int32_t e = plat::regOpenKeyEx(parent, subKey, plat::kKeyRead | kDeleteAccess, &key);
  if (e) {
    plat::setLastError(static_cast<std::uint32_t>(e));
    return e == static_cast<std::int32_t>(plat::kErrorFileNotFound) ? kRegKeyMissing : kRegKeyFailed;
  }
  std::string child;
  if (options & kRegOnlyWhenEmpty) {
    // One subkey or one value at index 0 is enough to call the key not empty.
    if (plat::regEnumKey(key, 0, &child) == 0 || plat::regEnumValue(key, 0, &child) == 0) {
      plat::regCloseKey(key);
      return kRegKeyNotEmpty;
    }
  }
  // Always the first subkey: each one is gone before the next is asked for.
  while (plat::regEnumKey(key, 0, &child) == 0) {
    // Any result but deleted must end the loop: a subkey that stays would be returned at index 0
    // again and again.
    if (DeleteRegistryKey(key, child, options & ~kRegOnlyWhenEmpty) != kRegKeyDeleted) {
      plat::regCloseKey(key);
      return kRegKeyFailed;
    }
  }
  // Closed before the deletion, since Windows keeps a deleted key half alive until its last handle
  // is closed.
  plat::regCloseKey(key);
  e = plat::regDeleteKey(parent, subKey);
  plat::setLastError(static_cast<std::uint32_t>(e));
  return e ? kRegKeyFailed : kRegKeyDeleted;
}

// For "ab" the data may be "ab" with or without one zero byte. The same text stored as
// REG_EXPAND_SZ does not match.
bool RegistryValue::holdsText(const std::string& text) const {
  return present && type == plat::kRegSz && (data == text || data == text + '\0');
}

// Shared by the whole program. A null hook means that nobody listens, and the Note functions then
// do nothing.
RegistryChangeHooks registryChangeHooks;

// Must run before the write: the rollback hook reads the value as it still is.
void NoteValueChange(plat::KeyHandle root, const std::string& key, const std::string& name) {
  if (registryChangeHooks.valueWillChange) registryChangeHooks.valueWillChange(root, key, name);
}

void NoteKeyCreation(plat::KeyHandle root, const std::string& subKey) {
  if (!registryChangeHooks.keyWillBeCreated || !IsSafeKeyPath(subKey)) return;
  // For "Software\A\B" this probes "Software", "Software\A" and then the whole path, where the
  // search finds no further backslash and ends the loop.
  for (std::size_t end = 0; end != std::string::npos;) {
    end = subKey.find('\\', end + 1);
    const std::string prefix = subKey.substr(0, end);
    plat::KeyHandle probe = 0;
    const std::int32_t e = plat::regOpenKeyEx(root, prefix, plat::kKeyQueryValue, &probe);
    if (e == 0) plat::regCloseKey(probe);
    // Only a key that is not there is made by the creation: one the probe
    // may not open is another's.
    if (e == static_cast<std::int32_t>(plat::kErrorFileNotFound)) registryChangeHooks.keyWillBeCreated(root, prefix);
  }
}

RegistryKey::~RegistryKey() { closeAll(); }

// A key opened below a handle that is no known root has root_ 0. The hooks could not name it, so
// its changes are not announced.
void RegistryKey::noteChange(const std::string& value) const {
  if (handle_ && root_) NoteValueChange(root_, path_, value);
}

bool RegistryKey::report(std::int32_t error, std::uint32_t options) {
  plat::setLastError(static_cast<std::uint32_t>(error));
  if (error == 0) return true;
  if (options & kRegShowErrors) {
    plat::messageBox(reportOwner(), SystemErrorText(static_cast<std::uint32_t>(error)), "Registry Error",
                     plat::kMbOk | plat::kMbIconError);
    // Set again, because showing the box may have changed the last error.
    plat::setLastError(static_cast<std::uint32_t>(error));
  }
  return false;
}

int RegistryKey::openFrom(plat::KeyHandle parent, const std::string& subKey, std::uint32_t options,
                          std::uint32_t access, plat::KeyHandle* out, plat::KeyHandle root,
                          const std::string& fullPath) {
  std::int32_t e;
  // Opening an existing key reports no disposition, so this start value makes it come out as
  // kRegOpened.
  std::uint32_t disposition = plat::kRegOpenedExistingKey;
  if (options & kRegOpenExisting) {
    e = plat::regOpenKeyEx(parent, subKey, access, out);
  } else {
    // Must come before the creation: afterwards the probes would find every key and announce none.
    if (root) NoteKeyCreation(root, fullPath);
    // Created with no descriptor of our own whether or not kRegNoSecurity
    // is given: the key inherits its parent's access list.
    e = plat::regCreateKeyEx(parent, subKey, access, out, &disposition);
  }
  if (!report(e, options)) return kRegOpenFailed;
  return disposition == plat::kRegCreatedNewKey ? kRegCreated : kRegOpened;
}

int RegistryKey::open(plat::KeyHandle root, const std::string& subKey, std::uint32_t options,
                      std::uint32_t access) {
  // The old chain is closed first, so after a failed open no key is open at all.
  closeAll();
  plat::KeyHandle key = 0;
  // Another open key may be passed as root too; it then gets no display prefix and root_ stays 0.
  const bool isRoot = !RootDisplayName(root).empty();
  int result = openFrom(root, subKey, options, access, &key, isRoot ? root : 0, subKey);
  if (result == kRegOpenFailed) return result;
  handle_ = key;
  name_ = RootDisplayName(root) + subKey;
  root_ = isRoot ? root : 0;
  path_ = subKey;
  return result;
}

int RegistryKey::openPath(const std::string& fullPath, std::uint32_t options, std::uint32_t access) {
  plat::KeyHandle root = 0;
  std::string subKey;
  if (!SplitRegistryPath(fullPath, &root, &subKey)) {
    // Closes the old key as a failed open() does, so that later calls cannot act on it by mistake.
    closeAll();
    report(static_cast<std::int32_t>(plat::kErrorBadPathname), options);
    return kRegOpenFailed;
  }
  return open(root, subKey, options, access);
}

int RegistryKey::openSubKey(const std::string& subKey, std::uint32_t options, std::uint32_t access) {
  if (!handle_) {
    report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
    return kRegOpenFailed;
  }
  // Opened into a local handle, so that a failure leaves the current key and the stacks as they
  // were.
  plat::KeyHandle key = 0;
  // path_ is empty when the root itself is open. A backslash added then would give an empty first
  // part, which IsSafeKeyPath refuses.
  const std::string fullPath = path_.empty() ? subKey : path_ + "\\" + subKey;
  int result = openFrom(handle_, subKey, options, access, &key, root_, fullPath);
  if (result == kRegOpenFailed) return result;
  // The three stacks are pushed and popped together and must keep the same depth. root_ needs no
  // stack, as the whole chain shares it.
  parents_.push_back(handle_);
  parentNames_.push_back(name_);
  parentPaths_.push_back(path_);
  path_ = fullPath;
  handle_ = key;
  // A root's name already ends in a backslash: "HKEY_USERS\" plus "X" gives "HKEY_USERS\X", and a
  // further "Y" gets its own separator.
  name_ += (name_.empty() || name_.back() == '\\' ? "" : "\\") + subKey;
  return result;
}

void RegistryKey::close() {
  if (handle_) plat::regCloseKey(handle_);
  handle_ = 0;
  name_.clear();
  path_.clear();
  if (!parents_.empty()) {
    handle_ = parents_.back();
    name_ = parentNames_.back();
    path_ = parentPaths_.back();
    parents_.pop_back();
    parentNames_.pop_back();
    parentPaths_.pop_back();
  } else {
    // root_ is forgotten only with the last key of the chain, since the keys below still need it.
    root_ = 0;
  }
}

void RegistryKey::closeAll() {
  while (handle_) close();
}

bool RegistryKey::readText(const std::string& value, std::string* out, const std::string& fallback) {
  *out = fallback;
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), 0);
  std::uint32_t type = 0;
  std::string data;
  std::int32_t e = plat::regQueryValueEx(handle_, value, &type, &data);
  if (e) return report(e, 0);
  switch (type) {
    case plat::kRegSz:
    case plat::kRegExpandSz:
    case plat::kRegMultiSz:
      // Only one zero byte is dropped, so a REG_MULTI_SZ keeps the zeros between its items.
      if (!data.empty() && data.back() == '\0') data.pop_back();
      *out = data;
      return true;
    case plat::kRegBinary:
      *out = data;
      return true;
    // Read as unsigned: four FF bytes give "4294967295".
    case plat::kRegDword:
      *out = std::to_string(fromLittleEndian(data));
      return true;
    default:
      return report(static_cast<std::int32_t>(kErrorUnsupportedType), 0);
  }
}

bool RegistryKey::readNumber(const std::string& value, std::uint32_t* out, std::uint32_t fallback) {
  *out = fallback;
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), 0);
  std::uint32_t type = 0;
  std::string data;
  std::int32_t e = plat::regQueryValueEx(handle_, value, &type, &data);
  if (e) return report(e, 0);
  // No conversion here, unlike readText: a text "5" is refused and the fallback stays.
  if (type != plat::kRegDword) return report(static_cast<std::int32_t>(kErrorUnsupportedType), 0);
  *out = fromLittleEndian(data);
  return true;
}

bool RegistryKey::readList(const std::string& value, std::vector<std::string>* out) {
  out->clear();
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), 0);
  std::uint32_t type = 0;
  std::string data;
  std::int32_t e = plat::regQueryValueEx(handle_, value, &type, &data);
  if (e) return report(e, 0);
  if (type != plat::kRegMultiSz) return report(static_cast<std::int32_t>(kErrorUnsupportedType), 0);
  // The data "a\0bc\0\0" gives "a" from 0 and "bc" from 2; at 5 the empty item stops the loop.
  std::size_t at = 0;
  while (at < data.size()) {
    std::size_t end = data.find('\0', at);
    // A last item without its terminator is still taken.
    if (end == std::string::npos) end = data.size();
    if (end == at) break;  // the empty item that ends the list
    out->push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

bool RegistryKey::readValue(const std::string& value, RegistryValue* out) {
  *out = RegistryValue();
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), 0);
  std::int32_t e = plat::regQueryValueRaw(handle_, value, &out->type, &out->data);
  // A missing value is an answer here, not an error, so that writeValue can later delete what was
  // not there before.
  if (e == static_cast<std::int32_t>(plat::kErrorFileNotFound)) {
    *out = RegistryValue();
    return true;
  }
  out->present = e == 0;
  return report(e, 0);
}

bool RegistryKey::writeValue(const std::string& value, const RegistryValue& data) {
  noteChange(value);
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), 0);
  if (!data.present) return report(deleteIfPresent(handle_, value), 0);
  return report(plat::regSetValueRaw(handle_, value, data.type, data.data), 0);
}

bool RegistryKey::writeText(const std::string& value, const std::string& text, std::uint32_t options) {
  noteChange(value);
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
  return report(RegWriteText(handle_, value, text, options), options);
}

bool RegistryKey::writeNumber(const std::string& value, std::uint32_t number, std::uint32_t options) {
  noteChange(value);
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
  return report(RegWriteNumber(handle_, value, number, options), options);
}

// Goes to the free function and not to writeText or writeNumber, which would announce the change a
// second time.
bool RegistryKey::writeData(const std::string& value, const RegistryData& data, std::uint32_t options) {
  noteChange(value);
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
  return report(RegWriteData(handle_, value, data, options), options);
}

bool RegistryKey::writeList(const std::string& value, const std::vector<std::string>& items,
                            std::uint32_t options) {
  noteChange(value);
  if (!handle_) return report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
  std::string data;
  // "a" and "bc" become "a\0bc\0" plus the closing zero. Quotes added here are not removed by
  // readList.
  for (const std::string& item : items) {
    data += (options & kRegQuoteItems) ? "\"" + item + "\"" : item;
    data += '\0';
  }
  data += '\0';
  return report(plat::regSetValueEx(handle_, value, plat::kRegMultiSz, data), options);
}

int RegistryKey::deleteValue(const std::string& value, std::uint32_t options) {
  noteChange(value);
  if (!handle_) {
    report(static_cast<std::int32_t>(plat::kErrorInvalidHandle), options);
    return kRegValueFailed;
  }
  std::int32_t e = plat::regDeleteValue(handle_, value);
  // Returned without report(), so a missing value never shows a box, even with kRegShowErrors.
  if (e == static_cast<std::int32_t>(plat::kErrorFileNotFound)) {
    plat::setLastError(static_cast<std::uint32_t>(e));
    return kRegValueMissing;
  }
  return report(e, options) ? kRegValueDeleted : kRegValueFailed;
}

int RegistryKey::deleteKey(const std::string& subKey, std::uint32_t options) {
  if (!handle_) return kRegKeyMissing;
  int result = DeleteRegistryKey(handle_, subKey, options);
  // DeleteRegistryKey shows nothing itself and leaves its reason as the last error, which is
  // picked up here for the box.
  if (result == kRegKeyFailed) report(static_cast<std::int32_t>(plat::getLastError()), options);
  return result;
}
