#include "builder/host_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#include <stdlib.h>

#include "builder/ansi_text.h"
#endif

namespace builder {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 to UTF-16 by hand: std::filesystem's own conversion throws on bytes
// that are not UTF-8 (a name from an older setup in ANSI), and a name must
// never end the builder. Such bytes become U+FFFD, and the file operation
// that gets the name reports what is wrong with it.
std::wstring wideOf(const std::string& utf8) {
  std::wstring out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
    std::size_t j = i + 1;
    for (int k = 0; k < extra && j < utf8.size() && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80; ++k, ++j)
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    const bool complete = extra >= 0 && j - i == static_cast<std::size_t>(extra) + 1;
    const char32_t lowest[] = {0, 0x80, 0x800, 0x10000};
    if (!complete || c < lowest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = kReplacement;
      j = complete ? j : std::max(j, i + 1);
    }
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i = j;
  }
  return out;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8Of(const std::wstring& wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    appendUtf8(c, out);
  }
  return out;
}

}  // namespace

fs::path hostPath(const std::string& utf8) { return fs::path(wideOf(utf8)); }

std::string utf8Path(const fs::path& path) { return utf8Of(path.native()); }

std::string utf8GenericPath(const fs::path& path) { return utf8Of(path.generic_wstring()); }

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

// POSIX file names are the bytes themselves.
fs::path hostPath(const std::string& utf8) { return fs::path(utf8); }

std::string utf8Path(const fs::path& path) { return path.string(); }

std::string utf8GenericPath(const fs::path& path) { return path.generic_string(); }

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
