// The registry wrapper every part of the installer reads and writes the
// registry through: one open key plus the stack of keys above it, so that
// walking into a subkey and back out needs no handle bookkeeping by the
// caller. Failures leave the Windows error code as the thread's last error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

// Option bits of the operations.
enum : std::uint32_t {
  kRegEmptyDeletes = 0x8,     // writing: an empty text (or number 0) deletes the value
  kRegShowErrors = 0x10,      // a failure is also shown in a "Registry Error" box
  kRegOnlyWhenEmpty = 0x20,   // deleting a key: only without subkeys and values
  kRegOpenExisting = 0x40,    // opening: never create
  kRegTextAsBinary = 0x80,    // writing text: REG_BINARY
  kRegTextAsExpand = 0x100,   // writing text: REG_EXPAND_SZ
  kRegQuoteItems = 0x400,     // writing a list: each item in double quotes
  kRegNoSecurity = 0x800,     // creating: no security descriptor
};

// Results of opening, deleting a value and deleting a key.
enum : int { kRegOpenFailed = 0, kRegOpened = 1, kRegCreated = 2 };
enum : int { kRegValueDeleted = 1, kRegValueMissing = 2, kRegValueFailed = 3 };
enum : int { kRegKeyDeleted = 1, kRegKeyMissing = 2, kRegKeyFailed = 3, kRegKeyNotEmpty = 4 };

constexpr plat::KeyHandle kHkeyDynData = 0x80000006u;

// A value that is either a text or a number (REG_DWORD).
struct RegistryData {
  bool isNumber = false;
  std::string text;
  std::uint32_t number = 0;
};

// A value as stored: its type and its data byte for byte (a text with its
// terminator, when it has one, and any zero bytes inside it).
// `present` false: there was no such value.
struct RegistryValue {
  bool present = false;
  std::uint32_t type = 0;
  std::string data;
  bool operator==(const RegistryValue& o) const {
    return present == o.present && (!present || (type == o.type && data == o.data));
  }
  // True for a REG_SZ value that is `text` as the product writes it: with
  // the terminator the system adds, or (the fake registry) without one.
  bool holdsText(const std::string& text) const;
};

// A key path that names a key below a root and nothing wider: not blank,
// and no empty part (no leading, trailing or doubled backslash), so that it
// can never open (and a deletion never take) the root itself or a parent.
bool IsSafeKeyPath(const std::string& path);

// "\HKLM\Software\X" -> the root and "Software\X". The prefixes (\HKLM\,
// \HKCU\, \HKCR\, \HKU\, \HKCC\, \HKDD\) are compared ignoring letter
// case; anything else gives false with ERROR_BAD_PATHNAME as last error.
bool SplitRegistryPath(const std::string& path, plat::KeyHandle* root, std::string* subKey);
// Splits "key\path\value" at its last backslash; false (and the whole text
// as the value name) when there is none.
bool SplitValuePath(const std::string& path, std::string* keyPath, std::string* valueName);
// "HKEY_LOCAL_MACHINE\" and so on; "" for a handle that is no root.
std::string RootDisplayName(plat::KeyHandle root);
// "HKLM", "HKCU", "HKCR", "HKU", "HKCC": a root in the uninstall record's
// lines; "" for HKEY_DYN_DATA and a handle that is no root. RootFromCode
// takes exactly these (letter case counts) and gives false for the rest.
std::string RootCode(plat::KeyHandle root);
bool RootFromCode(const std::string& code, plat::KeyHandle* root);
// The number of a type-4 registry entry: an optional sign and decimal
// digits, nothing skipped; no digits give 0.
std::uint32_t RegistryEntryNumber(const std::string& text);

// Writes on an open handle, shared by the wrapper and callers that hold a
// raw key. Each returns the Windows error code (0 on success).
std::int32_t RegWriteText(plat::KeyHandle key, const std::string& name, const std::string& text,
                          std::uint32_t options);
std::int32_t RegWriteNumber(plat::KeyHandle key, const std::string& name, std::uint32_t number,
                            std::uint32_t options);
std::int32_t RegWriteData(plat::KeyHandle key, const std::string& name, const RegistryData& data,
                          std::uint32_t options);

// Deletes parent\subKey with all its subkeys, depth first: every subkey
// is deleted the same way, then the key itself. kRegKeyDeleted,
// kRegKeyMissing (no such key), kRegKeyFailed, or kRegKeyNotEmpty when
// kRegOnlyWhenEmpty is given and the key has subkeys or values.
int DeleteRegistryKey(plat::KeyHandle parent, const std::string& subKey, std::uint32_t options = 0);

// Points where the registry is about to change, for whoever must be able to
// undo it (the rollback of a cancelled or failed installation). The wrapper
// calls them itself; code that writes through a raw handle calls
// NoteValueChange and NoteKeyCreation before it writes.
struct RegistryChangeHooks {
  void (*valueWillChange)(plat::KeyHandle root, const std::string& key, const std::string& name) = nullptr;
  void (*keyWillBeCreated)(plat::KeyHandle root, const std::string& key) = nullptr;
};
extern RegistryChangeHooks registryChangeHooks;
void NoteValueChange(plat::KeyHandle root, const std::string& key, const std::string& name);
// Before root\subKey is opened with creation: every key on the way that is
// not there yet is announced, shallowest first.
void NoteKeyCreation(plat::KeyHandle root, const std::string& subKey);

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens (or, without kRegOpenExisting, creates) root\subKey, closing
  // whatever was open. kRegOpenFailed, kRegOpened or kRegCreated.
  int open(plat::KeyHandle root, const std::string& subKey, std::uint32_t options, std::uint32_t access);
  // The same for a full path with its root prefix ("\HKLM\...").
  int openPath(const std::string& fullPath, std::uint32_t options, std::uint32_t access);
  // Opens a subkey of the open key and pushes the open key; the stack is
  // unchanged on failure.
  int openSubKey(const std::string& subKey, std::uint32_t options, std::uint32_t access);
  // Closes the open key and makes the one below it on the stack open again.
  void close();
  void closeAll();

  bool isOpen() const { return handle_ != 0; }
  plat::KeyHandle handle() const { return handle_; }
  const std::string& name() const { return name_; }

  // Text of a value; REG_DWORD as its decimal number. A missing or
  // unreadable value gives `fallback` and false.
  bool readText(const std::string& value, std::string* out, const std::string& fallback = "");
  bool readNumber(const std::string& value, std::uint32_t* out, std::uint32_t fallback = 0);
  bool readList(const std::string& value, std::vector<std::string>* out);
  // The value with its type and exact bytes, for a value of someone else's
  // that is saved to be put back; a missing value gives `present` false and
  // true. False when it could not be read.
  bool readValue(const std::string& value, RegistryValue* out);
  // Stores type and data exactly as they are (no terminator added); a value
  // that is not `present` is deleted (a missing one counts as deleted).
  bool writeValue(const std::string& value, const RegistryValue& data);

  bool writeText(const std::string& value, const std::string& text, std::uint32_t options = 0);
  bool writeNumber(const std::string& value, std::uint32_t number, std::uint32_t options = 0);
  bool writeData(const std::string& value, const RegistryData& data, std::uint32_t options = 0);
  bool writeList(const std::string& value, const std::vector<std::string>& items, std::uint32_t options = 0);

  int deleteValue(const std::string& value, std::uint32_t options = 0);
  // DeleteRegistryKey below the open key; kRegKeyMissing when none is open.
  int deleteKey(const std::string& subKey, std::uint32_t options = 0);

 private:
  bool report(std::int32_t error, std::uint32_t options);
  int openFrom(plat::KeyHandle parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
               plat::KeyHandle* out, plat::KeyHandle root, const std::string& fullPath);
  void noteChange(const std::string& value) const;

  plat::KeyHandle handle_ = 0;
  std::string name_;
  // The open key as a root and a path below it, for the change hooks.
  plat::KeyHandle root_ = 0;
  std::string path_;
  std::vector<plat::KeyHandle> parents_;
  std::vector<std::string> parentNames_;
  std::vector<std::string> parentPaths_;
};
