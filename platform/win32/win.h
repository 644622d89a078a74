// The Windows headers as the win32 backend uses them, and the by-name
// lookup of functions that older Windows versions lack.
#pragma once

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace plat {
namespace win32 {

// The address of `name` in `module` (loaded when it is not yet), or null.
template <typename F>
F lookup(const char* module, const char* name) {
  HMODULE m = GetModuleHandleA(module);
  if (!m) m = LoadLibraryA(module);
  if (!m) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

inline HANDLE handle(std::uintptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace win32
}  // namespace plat
