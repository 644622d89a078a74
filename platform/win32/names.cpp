// Calls on file and folder names, listings and the well-known folders.
#include "platform/files.h"
#include "platform/win32/win.h"

namespace plat {

namespace {

using MoveFileExFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);

// Looked up once: Windows 9x has no MoveFileExA that works.
MoveFileExFn moveFileExFunction() {
  // A static local, so later calls reuse the result, null included.
  static MoveFileExFn fn = win32::lookup<MoveFileExFn>("kernel32.dll", "MoveFileExA");
  return fn;
}

// Calls that fill a caller buffer and return the needed size when it is too small.
template <typename Call>
std::string growingBuffer(Call call) {
  // The call returns the length without the terminator when the text fits, and the needed size
  // with it when not. A path of 300 characters returns 301 for the first buffer of 260; the buffer
  // becomes 302 and the second call returns 300.
  std::string buffer(MAX_PATH, '\0');
  // The text can change between two calls, such as the current directory, so one retry may not do;
  // the limit keeps the loop finite.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD n = call(&buffer[0], static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // Strictly less, because a length equal to the size would leave no room for the terminator.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(n + 1, '\0');
  }
  return std::string();
}

FileTime fromFiletime(const FILETIME& f) {
  return FileTime{static_cast<std::uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime};
}

// Size stays in two halves, to be joined as high times 2^32 plus low. The short name is empty when
// the file has none apart from its long one.
void fill(const WIN32_FIND_DATAA& w, FindData* out) {
  out->attributes = w.dwFileAttributes;
  out->creationTime = fromFiletime(w.ftCreationTime);
  out->lastAccessTime = fromFiletime(w.ftLastAccessTime);
  out->lastWriteTime = fromFiletime(w.ftLastWriteTime);
  out->sizeHigh = w.nFileSizeHigh;
  out->sizeLow = w.nFileSizeLow;
  out->name = w.cFileName;
  out->shortName = w.cAlternateFileName;
}

}  // namespace

// Failure gives INVALID_FILE_ATTRIBUTES, which has every bit set, so compare with it before
// testing single bits.
std::uint32_t getFileAttributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool setFileAttributes(const std::string& path, std::uint32_t attributes) {
  return SetFileAttributesA(path.c_str(), attributes) != 0;
}

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

// Fails if the target exists; replacing one takes moveFileEx with the matching flag.
bool moveFile(const std::string& from, const std::string& to) { return MoveFileA(from.c_str(), to.c_str()) != 0; }

bool moveFileEx(const std::string& from, const std::string& to, std::uint32_t flags, bool* available) {
  MoveFileExFn fn = moveFileExFunction();
  if (available) *available = fn != nullptr;
  if (!fn) {
    // Gives callers that read GetLastError a fitting reason; available tells this case apart from
    // a move that failed.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  // An empty target becomes null, which together with the delay-until-reboot flag asks for the
  // file to be deleted at the next start.
  return fn(from.c_str(), to.empty() ? nullptr : to.c_str(), flags) != 0;
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
  return CopyFileA(from.c_str(), to.c_str(), failIfExists) != 0;
}

// Makes the last folder of the path alone; its parents must exist.
bool createDirectory(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }
// The folder must be empty.
bool removeDirectory(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }
// Changes the directory for the whole process, so relative paths in other threads are affected
// too.
bool setCurrentDirectory(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

std::string getCurrentDirectory() {
  return growingBuffer([](char* b, DWORD n) { return GetCurrentDirectoryA(n, b); });
}

Handle findFirstFile(const std::string& pattern, FindData* out) {
  WIN32_FIND_DATAA w;
  HANDLE h = FindFirstFileA(pattern.c_str(), &w);
  // On failure out is left untouched and the result is INVALID_HANDLE_VALUE, not null.
  if (h != INVALID_HANDLE_VALUE) fill(w, out);
  return reinterpret_cast<Handle>(h);
}

// False means either the end of the listing or an error; GetLastError gives ERROR_NO_MORE_FILES
// for the end.
bool findNextFile(Handle search, FindData* out) {
  WIN32_FIND_DATAA w;
  if (!FindNextFileA(win32::handle(search), &w)) return false;
  fill(w, out);
  return true;
}

// Search handles must be closed here and not with closeHandle.
bool findClose(Handle search) { return FindClose(win32::handle(search)) != 0; }

std::string getTempPath() {
  return growingBuffer([](char* b, DWORD n) { return GetTempPathA(n, b); });
}

// With unique 0 the system picks a free name and creates the empty file, which the caller must
// delete. Any other value just builds the name, without checking that it is free.
std::string getTempFileName(const std::string& folder, const std::string& prefix, std::uint32_t unique) {
  char buffer[MAX_PATH + 1] = {0};
  if (!GetTempFileNameA(folder.c_str(), prefix.c_str(), unique, buffer)) return std::string();
  return buffer;
}

// The path must exist, or the result is empty.
std::string getShortPathName(const std::string& path) {
  return growingBuffer([&path](char* b, DWORD n) { return GetShortPathNameA(path.c_str(), b, n); });
}

std::string getWindowsDirectory() {
  return growingBuffer([](char* b, DWORD n) { return static_cast<DWORD>(GetWindowsDirectoryA(b, n)); });
}

std::string getSystemDirectory() {
  return growingBuffer([](char* b, DWORD n) { return static_cast<DWORD>(GetSystemDirectoryA(b, n)); });
}

// Works on the text and the current directory alone, so the result need not exist.
std::string getFullPathName(const std::string& path) {
  return growingBuffer([&path](char* b, DWORD n) { return GetFullPathNameA(path.c_str(), n, b, nullptr); });
}

// An empty root becomes null, which stands for the root of the current directory's drive.
std::uint32_t getDriveType(const std::string& root) { return GetDriveTypeA(root.empty() ? nullptr : root.c_str()); }

// One bit per drive, starting with A: in bit 0, so 12 (binary 1100) means C: and D:.
std::uint32_t getLogicalDrives() { return GetLogicalDrives(); }

bool getDiskFreeSpaceEx(const std::string& root, std::uint64_t* freeToCaller, std::uint64_t* total,
                        std::uint64_t* totalFree, bool* available) {
  using Fn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  // Looked up at each call, as the oldest Windows versions lack it.
  Fn fn = win32::lookup<Fn>("kernel32.dll", "GetDiskFreeSpaceExA");
  if (available) *available = fn != nullptr;
  if (!fn) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  ULARGE_INTEGER a, t, f;
  if (!fn(root.c_str(), &a, &t, &f)) return false;
  // With disk quotas this can be less than totalFree, so it is the figure to test before writing.
  if (freeToCaller) *freeToCaller = a.QuadPart;
  if (total) *total = t.QuadPart;
  if (totalFree) *totalFree = f.QuadPart;
  return true;
}

// Free bytes are the product of the first three values, which callers must form in 64 bits: 8
// sectors of 512 bytes and 2000000 free clusters make 8192000000.
bool getDiskFreeSpace(const std::string& root, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                      std::uint32_t* freeClusters, std::uint32_t* totalClusters) {
  DWORD s = 0, b = 0, f = 0, t = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &s, &b, &f, &t)) return false;
  if (sectorsPerCluster) *sectorsPerCluster = s;
  if (bytesPerSector) *bytesPerSector = b;
  if (freeClusters) *freeClusters = f;
  if (totalClusters) *totalClusters = t;
  return true;
}

std::string getPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& file) {
  std::string buffer(4096, '\0');
  for (;;) {
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), &buffer[0],
                                       static_cast<DWORD>(buffer.size()), file.c_str());
    // A cut value returns the size less one, so 4095 for a buffer of 4096 means try again, now
    // with 16384. A value that fits exactly costs one extra round. At 1048576 the loop gives up
    // and returns what it has.
    if (n + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(buffer.size() * 4, '\0');
  }
}

// The pointers are never null, so this can't delete a key or section; an empty value leaves the
// key in place with nothing after the equals sign.
bool writePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0;
}

}  // namespace plat
