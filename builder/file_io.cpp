#include "builder/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "builder/host_files.h"

namespace builder {

namespace {

bool fail(std::string* error, const char* what, const std::string& path) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

bool refuse(std::string* reason, const std::string& shown, const std::string& why) {
  *reason = shown + " " + why;
  return false;
}

bool systemFailure(std::string* reason, const char* what, const std::string& shown) {
  *reason = std::string(what) + " " + shown + ": " + std::strerror(errno);
  return false;
}

#ifndef _WIN32
// Closes the descriptor it holds on every way out.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(-1); }
  void reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

// The part `name` below the open folder `parent`: an existing folder, or
// one made now; never a link, whoever put it there.
bool openFolderBelow(const Descriptor& parent, const std::string& name, const std::string& shown, Descriptor* out,
                     std::string* reason) {
  struct stat st;
  if (::fstatat(parent.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return systemFailure(reason, "cannot look at", shown);
    if (::mkdirat(parent.fd, name.c_str(), 0777) != 0 && errno != EEXIST)
      return systemFailure(reason, "cannot create the folder", shown);
  } else if (S_ISLNK(st.st_mode)) {
    return refuse(reason, shown, "is a symbolic link, which the extraction does not follow");
  } else if (!S_ISDIR(st.st_mode)) {
    return refuse(reason, shown, "is a file where a folder is needed");
  }
  // O_NOFOLLOW closes the gap between the look above and the open.
  out->reset(::openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (out->fd >= 0) return true;
  if (errno == ELOOP || errno == ENOTDIR) return refuse(reason, shown, "is not a folder (it changed while extracting)");
  return systemFailure(reason, "cannot open the folder", shown);
}

#endif  // !_WIN32

}  // namespace

bool readWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  std::FILE* f = openHostFile(path, "rb");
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
  std::FILE* f = openHostFile(path, "wb");
  if (!f) return fail(error, "cannot create", path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) return fail(error, "cannot write", path);
  return true;
}

#ifndef _WIN32

bool writeFileBelow(const std::string& folder, const std::vector<std::string>& parts, const std::string& bytes,
                    std::string* reason) {
  if (parts.empty()) return refuse(reason, "the target", "names no file");
  // The folder itself is the user's choice; a link there is followed.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0) return systemFailure(reason, "cannot open the folder", folder);
  std::string shown;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shown += parts[i];
    Descriptor next(-1);
    if (!openFolderBelow(dir, parts[i], shown, &next, reason)) return false;
    dir.reset(next.fd);
    next.fd = -1;
    shown += '/';
  }
  const std::string& name = parts.back();
  shown += name;
  struct stat st;
  if (::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return refuse(reason, shown, "is a symbolic link, which the extraction does not follow");
    if (S_ISDIR(st.st_mode)) return refuse(reason, shown, "is a folder where the file goes");
    if (!S_ISREG(st.st_mode)) return refuse(reason, shown, "is not a plain file");
    if (::unlinkat(dir.fd, name.c_str(), 0) != 0) return systemFailure(reason, "cannot replace", shown);
  } else if (errno != ENOENT) {
    return systemFailure(reason, "cannot look at", shown);
  }
  // O_EXCL with O_NOFOLLOW: only a file made here and now is written.
  Descriptor file(::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.fd < 0) return systemFailure(reason, "cannot create", shown);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return systemFailure(reason, "cannot write", shown);
    done += static_cast<std::size_t>(n);
  }
  const int closed = ::close(file.fd);
  file.fd = -1;
  if (closed != 0) return systemFailure(reason, "cannot write", shown);
  return true;
}

#else

namespace {

// What the folder entry `path` is, without following it: Windows marks
// symbolic links and junctions as reparse points (the attribute bit
// FILE_ATTRIBUTE_REPARSE_POINT, which the C runtime's find functions pass
// on), and a reparse point is never followed.
enum class Entry { missing, file, folder, link, unknown };

constexpr unsigned kReparsePoint = 0x400;

Entry lookAt(const std::string& path) {
  struct _wfinddata64_t found {};
  const intptr_t handle = _wfindfirst64(hostPath(path).c_str(), &found);
  if (handle == -1) return errno == ENOENT ? Entry::missing : Entry::unknown;
  _findclose(handle);
  if (found.attrib & kReparsePoint) return Entry::link;
  return (found.attrib & _A_SUBDIR) ? Entry::folder : Entry::file;
}

}  // namespace

// Windows has no openat: each part is looked at, without following it,
// just before it is used. A link put there between the look and the use
// is not caught as it is on POSIX systems.
bool writeFileBelow(const std::string& folder, const std::vector<std::string>& parts, const std::string& bytes,
                    std::string* reason) {
  if (parts.empty()) return refuse(reason, "the target", "names no file");
  std::string path = folder;
  std::string shown;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    shown += parts[i];
    path += "/" + parts[i];
    switch (lookAt(path)) {
      case Entry::missing:
        if (_wmkdir(hostPath(path).c_str()) != 0 && errno != EEXIST)
          return systemFailure(reason, "cannot create the folder", shown);
        break;
      case Entry::link: return refuse(reason, shown, "is a symbolic link, which the extraction does not follow");
      case Entry::file: return refuse(reason, shown, "is a file where a folder is needed");
      case Entry::unknown: return systemFailure(reason, "cannot look at", shown);
      case Entry::folder: break;
    }
    shown += '/';
  }
  shown += parts.back();
  path += "/" + parts.back();
  switch (lookAt(path)) {
    case Entry::link: return refuse(reason, shown, "is a symbolic link, which the extraction does not follow");
    case Entry::folder: return refuse(reason, shown, "is a folder where the file goes");
    case Entry::unknown: return systemFailure(reason, "cannot look at", shown);
    case Entry::file:
      _wchmod(hostPath(path).c_str(), _S_IREAD | _S_IWRITE);
      if (_wunlink(hostPath(path).c_str()) != 0) return systemFailure(reason, "cannot replace", shown);
      break;
    case Entry::missing: break;
  }
  // O_EXCL: only a file made here and now is written.
  const int fd = _wopen(hostPath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return systemFailure(reason, "cannot create", shown);
  std::size_t done = 0;
  bool written = true;
  while (done < bytes.size()) {
    const unsigned piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    const int n = _write(fd, bytes.data() + done, piece);
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  const bool closed = _close(fd) == 0;
  if (!written || !closed) return systemFailure(reason, "cannot write", shown);
  return true;
}

#endif  // _WIN32

}  // namespace builder
