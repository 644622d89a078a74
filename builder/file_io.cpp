#include "builder/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace builder {

namespace {

bool fail(std::string* error, const char* what, const std::string& path) {
  if (error) *error = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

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

bool refuse(std::string* reason, const std::string& shown, const std::string& why) {
  *reason = shown + " " + why;
  return false;
}

bool systemFailure(std::string* reason, const char* what, const std::string& shown) {
  *reason = std::string(what) + " " + shown + ": " + std::strerror(errno);
  return false;
}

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

}  // namespace builder
