// COM servers, type libraries and image binding.
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/win32/win.h"

#include <oleauto.h>

namespace plat {

// `result` is written only when kLibraryCalled is returned. The library is released before
// returning, so a pointer into it must not be kept.
int callLibraryExport(const std::string& library, const std::string& function, std::int32_t* result) {
  HMODULE module = LoadLibraryA(library.c_str());
  // Handles below 32 are the error codes of the 16-bit loader.
  if (reinterpret_cast<std::uintptr_t>(module) < 32) return kLibraryNotLoaded;
  using Fn = HRESULT(STDAPICALLTYPE*)();
  Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, function.c_str())));
  if (!fn) {
    // FreeLibrary may change the last error, so the code left by GetProcAddress is carried across
    // it.
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
    return kLibraryExportMissing;
  }
  *result = fn();
  FreeLibrary(module);
  return kLibraryCalled;
}

namespace {

using LoadTypeLibFn = HRESULT(STDAPICALLTYPE*)(LPCOLESTR, ITypeLib**);
using RegisterTypeLibFn = HRESULT(STDAPICALLTYPE*)(ITypeLib*, LPCOLESTR, LPCOLESTR);
using UnRegisterTypeLibFn = HRESULT(STDAPICALLTYPE*)(REFGUID, WORD, WORD, LCID, SYSKIND);

struct TypeLibFunctions {
  LoadTypeLibFn load = nullptr;
  RegisterTypeLibFn registerLib = nullptr;
  UnRegisterTypeLibFn unregisterLib = nullptr;
};

// Looked up at the first use; the library stays loaded.
const TypeLibFunctions& typeLibFunctions() {
  static TypeLibFunctions functions;
  static bool looked = false;
  // The lookup is repeated on later calls until all three functions are found. A partial set is
  // still returned, so callers test the pointers they need: registering works without
  // UnRegisterTypeLib.
  if (!looked) {
    functions.load = win32::lookup<LoadTypeLibFn>("oleaut32.dll", "LoadTypeLib");
    functions.registerLib = win32::lookup<RegisterTypeLibFn>("oleaut32.dll", "RegisterTypeLib");
    functions.unregisterLib = win32::lookup<UnRegisterTypeLibFn>("oleaut32.dll", "UnRegisterTypeLib");
    looked = functions.load && functions.registerLib && functions.unregisterLib;
  }
  return functions;
}

// mbstowcs converts by the C runtime's current locale and writes no terminator when it fills its
// limit, hence the extra element: a path of 300 single-byte characters stops after 260 and the
// zero goes to out[260]. False means an invalid multibyte sequence.
bool widen(const std::string& path, wchar_t (&out)[MAX_PATH + 1]) {
  std::size_t n = std::mbstowcs(out, path.c_str(), MAX_PATH);
  if (n == static_cast<std::size_t>(-1)) return false;
  out[n < MAX_PATH ? n : MAX_PATH] = L'\0';
  return true;
}

}  // namespace

std::int32_t registerTypeLibrary(const std::string& path) {
  const TypeLibFunctions& f = typeLibFunctions();
  if (!f.load || !f.registerLib) return kTypeLibUnavailable;
  wchar_t wide[MAX_PATH + 1];
  if (!widen(path, wide)) return E_INVALIDARG;
  ITypeLib* library = nullptr;
  HRESULT hr = f.load(wide, &library);
  if (FAILED(hr)) return hr;
  hr = f.registerLib(library, wide, nullptr);
  // The reference from LoadTypeLib is dropped whether or not registration succeeded; `hr` keeps
  // the registration's result.
  library->Release();
  return hr;
}

std::int32_t unregisterTypeLibrary(const std::string& path) {
  const TypeLibFunctions& f = typeLibFunctions();
  if (!f.load || !f.unregisterLib) return kTypeLibUnavailable;
  wchar_t wide[MAX_PATH + 1];
  if (!widen(path, wide)) return E_INVALIDARG;
  ITypeLib* library = nullptr;
  HRESULT hr = f.load(wide, &library);
  if (FAILED(hr)) return hr;
  TLIBATTR* attributes = nullptr;
  hr = library->GetLibAttr(&attributes);
  if (SUCCEEDED(hr)) {
    hr = f.unregisterLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum, attributes->lcid,
                         attributes->syskind);
    // The attributes belong to the library object, so they go back to it before Release, after the
    // unregister call has read them.
    library->ReleaseTLibAttr(attributes);
  }
  library->Release();
  return hr;
}

bool bindImageEx(std::uint32_t flags, const std::string& path) {
  using Fn = BOOL(WINAPI*)(DWORD, PCSTR, PCSTR, PCSTR, void*);
  // Looked up once per process; unlike in typeLibFunctions, a failed lookup is kept and not tried
  // again.
  static Fn fn = win32::lookup<Fn>("imagehlp.dll", "BindImageEx");
  if (!fn) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  return fn(flags, path.c_str(), nullptr, nullptr, nullptr) != FALSE;
}

}  // namespace plat
