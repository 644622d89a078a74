// Registry (advapi32): thin calls returning the Windows error code.
#include <cstring>
#include <vector>

#include "platform/registry.h"
#include "platform/win32/win.h"

namespace plat {

namespace {

HKEY key(KeyHandle k) { return reinterpret_cast<HKEY>(k); }

std::int32_t queryValue(KeyHandle k, const std::string& name, std::uint32_t* type, std::string* data, bool asText) {
  DWORD t = 0, size = 0;
  LONG r = RegQueryValueExA(key(k), name.c_str(), nullptr, &t, nullptr, &size);
  // The value may grow between the two calls; ask again then.
  for (int attempt = 0; r == ERROR_SUCCESS && attempt < 8; ++attempt) {
    std::vector<BYTE> buffer(size + 1);
    DWORD got = size;
    r = RegQueryValueExA(key(k), name.c_str(), nullptr, &t, buffer.data(), &got);
    if (r == ERROR_MORE_DATA) {
      size = got > size ? got : size * 2 + 16;
      r = ERROR_SUCCESS;
      continue;
    }
    if (r == ERROR_SUCCESS) {
      if (type) *type = t;
      if (data) {
        data->assign(reinterpret_cast<const char*>(buffer.data()), got);
        if (asText && (t == REG_SZ || t == REG_EXPAND_SZ)) data->resize(std::strlen(data->c_str()));
      }
    }
    return r;
  }
  return r;
}

}  // namespace

std::int32_t regOpenKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out) {
  HKEY h = nullptr;
  LONG r = RegOpenKeyExA(key(parent), subKey.c_str(), 0, access, &h);
  if (r == ERROR_SUCCESS) *out = reinterpret_cast<KeyHandle>(h);
  return r;
}

std::int32_t regCreateKeyEx(KeyHandle parent, const std::string& subKey, std::uint32_t access, KeyHandle* out,
                            std::uint32_t* disposition) {
  HKEY h = nullptr;
  DWORD d = 0;
  LONG r = RegCreateKeyExA(key(parent), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &h, &d);
  if (r == ERROR_SUCCESS) {
    *out = reinterpret_cast<KeyHandle>(h);
    if (disposition) *disposition = d;
  }
  return r;
}

std::int32_t regCloseKey(KeyHandle k) { return RegCloseKey(key(k)); }

std::int32_t regQueryValueEx(KeyHandle k, const std::string& name, std::uint32_t* type, std::string* data) {
  return queryValue(k, name, type, data, true);
}

std::int32_t regQueryValueRaw(KeyHandle k, const std::string& name, std::uint32_t* type, std::string* data) {
  return queryValue(k, name, type, data, false);
}

std::int32_t regSetValueEx(KeyHandle k, const std::string& name, std::uint32_t type, const std::string& data) {
  // c_str() holds the terminator right behind the text, so counting it is
  // enough to store it.
  std::size_t size = data.size() + (TextNeedsTerminator(type, data) ? 1 : 0);
  return RegSetValueExA(key(k), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(size));
}

std::int32_t regSetValueRaw(KeyHandle k, const std::string& name, std::uint32_t type, const std::string& data) {
  // RegSetValueExA counts a terminator the caller left out when the byte
  // after the text is a zero (as it always is after a std::string's data):
  // a byte that is not zero there keeps the size as given.
  std::vector<BYTE> buffer(data.begin(), data.end());
  buffer.push_back(1);
  return RegSetValueExA(key(k), name.c_str(), 0, type, buffer.data(), static_cast<DWORD>(data.size()));
}

std::int32_t regDeleteValue(KeyHandle k, const std::string& name) { return RegDeleteValueA(key(k), name.c_str()); }

std::int32_t regDeleteKey(KeyHandle parent, const std::string& subKey, std::uint32_t access) {
  std::uint32_t view = access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (view) {
    // Only Windows XP x64 and later know the view-aware form.
    using Fn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    static Fn fn = win32::lookup<Fn>("advapi32.dll", "RegDeleteKeyExA");
    if (fn) return fn(key(parent), subKey.c_str(), view, 0);
  }
  return RegDeleteKeyA(key(parent), subKey.c_str());
}

std::int32_t regEnumKey(KeyHandle k, std::uint32_t index, std::string* name) {
  char buffer[1024];
  DWORD size = sizeof buffer;
  LONG r = RegEnumKeyExA(key(k), index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_SUCCESS) name->assign(buffer, size);
  return r;
}

std::int32_t regEnumValue(KeyHandle k, std::uint32_t index, std::string* name) {
  std::vector<char> buffer(16384);
  DWORD size = static_cast<DWORD>(buffer.size());
  LONG r = RegEnumValueA(key(k), index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
  if (r == ERROR_SUCCESS) name->assign(buffer.data(), size);
  return r;
}

std::int32_t regFlushKey(KeyHandle k) { return RegFlushKey(key(k)); }

}  // namespace plat
