// File version resources (version.dll).
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/win32/win.h"

namespace plat {

namespace {

// Reads the version resource of a file, either its numeric versions or one named string. Both
// public functions load the whole resource block into a local buffer and then query it. The
// pointers those queries return lead into that buffer, so the results are copied out before the
// function ends. A block without the wanted entry gives false with ERROR_RESOURCE_TYPE_NOT_FOUND
// as the last error, and `out` stays unchanged.
bool loadVersionInfo(const std::string& path, std::vector<char>* data) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return false;
  data->assign(size, 0);
  return GetFileVersionInfoA(path.c_str(), 0, size, data->data()) != 0;
}

}  // namespace

bool getFileVersion(const std::string& path, FileVersion* out) {
  std::vector<char> data;
  if (!loadVersionInfo(path, &data)) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &len) || !fixed ||
      len < sizeof(VS_FIXEDFILEINFO)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  out->fileVersionMS = fixed->dwFileVersionMS;
  out->fileVersionLS = fixed->dwFileVersionLS;
  out->productVersionMS = fixed->dwProductVersionMS;
  out->productVersionLS = fixed->dwProductVersionLS;
  return true;
}

bool getFileVersionString(const std::string& path, const std::string& name, std::string* out) {
  std::vector<char> data;
  if (!loadVersionInfo(path, &data)) return false;
  // The first language of the translation table names the string table;
  // files without one usually carry US English in ANSI or Unicode.
  // At most three, so a fixed array (a vector of them would bring growth
  // code of its own into the stub).
  DWORD languages[3];
  int count = 0;
  DWORD* table = nullptr;
  UINT len = 0;
  if (VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&table), &len) && table &&
      len >= 4)
    languages[count++] = MAKELONG(HIWORD(*table), LOWORD(*table));
  languages[count++] = 0x040904E4;
  languages[count++] = 0x040904B0;
  for (int i = 0; i < count; ++i) {
    const DWORD lang = languages[i];
    char query[128];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(lang),
                  name.c_str());
    char* text = nullptr;
    UINT n = 0;
    if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&text), &n) && text) {
      *out = std::string(text, n && text[n - 1] == '\0' ? n - 1 : n);
      out->resize(std::strlen(out->c_str()));
      return true;
    }
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}

}  // namespace plat
