// Registry (advapi32). Like the Windows functions, these return a Windows
// error code (0 on success) instead of setting the last error.
#pragma once

#include "platform/types.h"

namespace plat {

// Predefined hives.
constexpr KeyHandle kHkeyClassesRoot = 0x80000000u;
constexpr KeyHandle kHkeyCurrentUser = 0x80000001u;
constexpr KeyHandle kHkeyLocalMachine = 0x80000002u;
constexpr KeyHandle kHkeyUsers = 0x80000003u;
constexpr KeyHandle kHkeyCurrentConfig = 0x80000005u;

// Access rights and options.
enum : std::uint32_t {
  kKeyQueryValue = 0x1,
  kKeySetValue = 0x2,
  kKeyCreateSubKey = 0x4,
  kKeyEnumerateSubKeys = 0x8,
  kKeyRead = 0x20019,
  kKeyWrite = 0x20006,
  kKeyAllAccess = 0xF003F,
  kKeyWow64_64Key = 0x100,
  kKeyWow64_32Key = 0x200,
  kRegOptionNonVolatile = 0,
  kRegCreatedNewKey = 1,
  kRegOpenedExistingKey = 2,
};

// Value types.
enum : std::uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
  kRegQword = 11,
};

std::int32_t regOpenKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out);
// `disposition` (may be null) receives kRegCreatedNewKey or kRegOpenedExistingKey.
std::int32_t regCreateKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out,
                            std::uint32_t* disposition);
std::int32_t regCloseKey(KeyHandle key);
// Reads type and data. Binary, number and multi-string data come back
// exactly as stored; REG_SZ and REG_EXPAND_SZ come back as their text, up
// to the first zero byte, whether or not the writer stored a terminator
// (Windows keeps what was written; Wine adds one).
std::int32_t regQueryValueEx(KeyHandle key, const std::string& name, std::uint32_t* type, std::string* data);
// The same call with every type's data exactly as stored, terminators and
// zero bytes inside a text included: for a value of another program that
// is saved to be put back later.
std::int32_t regQueryValueRaw(KeyHandle key, const std::string& name, std::uint32_t* type, std::string* data);
// Stores `data`; a text (REG_SZ, REG_EXPAND_SZ) gets its terminating zero
// unless it already ends in one, empty texts included: programs that read
// the value (and Wine's `reg query`) expect it there.
std::int32_t regSetValueEx(KeyHandle key, const std::string& name, std::uint32_t type, const std::string& data);
// Whether regSetValueEx adds a terminator to `data` of this type.
inline bool TextNeedsTerminator(std::uint32_t type, const std::string& data) {
  return (type == kRegSz || type == kRegExpandSz) && (data.empty() || data.back() != '\0');
}
// Stores exactly `data`, no terminator added: puts back what
// regQueryValueRaw read.
std::int32_t regSetValueRaw(KeyHandle key, const std::string& name, std::uint32_t type, const std::string& data);
std::int32_t regDeleteValue(KeyHandle key, const std::string& name);
// Deletes a key without sub-keys (RegDeleteKeyA, or RegDeleteKeyExA with the
// view bits of `access` when they are set).
std::int32_t regDeleteKey(KeyHandle parent, const std::string& subKey, std::uint32_t access = 0);
// Index-th sub-key / value name; kErrorNoMoreItems past the end.
std::int32_t regEnumKey(KeyHandle key, std::uint32_t index, std::string* name);
std::int32_t regEnumValue(KeyHandle key, std::uint32_t index, std::string* name);
std::int32_t regFlushKey(KeyHandle key);

}  // namespace plat
