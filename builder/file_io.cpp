#include "builder/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace builder {

namespace {

bool fail(std::string* error, const char* what, const std::string& path) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return fail(error, "cannot open", path);
  std::string data;
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return fail(error, "cannot read", path);
  bytes->swap(data);
  return true;
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return fail(error, "cannot create", path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return fail(error, "cannot write", path);
  return true;
}

}  // namespace builder
