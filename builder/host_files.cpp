#include "builder/host_files.h"

#include <sys/stat.h>

#include <system_error>

#ifdef _WIN32
#include <stdlib.h>
#endif

namespace builder {

namespace fs = std::filesystem;

fs::path hostPath(const std::string& utf8) { return fs::u8path(utf8); }

std::string utf8Path(const fs::path& path) { return path.u8string(); }

std::string utf8GenericPath(const fs::path& path) { return path.generic_u8string(); }

#ifdef _WIN32

std::FILE* openHostFile(const std::string& utf8, const char* mode) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(hostPath(utf8).c_str(), wideMode.c_str());
}

bool hostModificationTime(const std::string& utf8, std::time_t* seconds) {
  struct _stat64 st {};
  if (_wstat64(hostPath(utf8).c_str(), &st) != 0) return false;
  *seconds = static_cast<std::time_t>(st.st_mtime);
  return true;
}

// The C runtime fills in the program's path at start-up (the entry is
// wmain, see windows_main.cpp, so the wide one).
fs::path ownExecutable() {
  const wchar_t* path = _wpgmptr;
  if (path == nullptr || *path == 0) return {};
  return fs::path(path);
}

#else

std::FILE* openHostFile(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

bool hostModificationTime(const std::string& utf8, std::time_t* seconds) {
  struct stat st {};
  if (::stat(utf8.c_str(), &st) != 0) return false;
  *seconds = st.st_mtime;
  return true;
}

fs::path ownExecutable() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self;
}

#endif

}  // namespace builder
