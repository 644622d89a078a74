// Files, folders, drives and file times (kernel32, version.dll).
//
// Each function mirrors the Windows call of the same name (ANSI form):
// same arguments, same results, and on failure the reason is left as the
// thread's last error. Functions that Windows only offers on some versions
// (and that callers look up by name) report their absence through
// `available` out-parameters or kErrorCallNotImplemented.
#pragma once

#include "platform/types.h"

namespace plat {

// CreateFileA access, sharing and creation values.
enum : std::uint32_t {
  kGenericRead = 0x80000000u,
  kGenericWrite = 0x40000000u,
  kShareRead = 0x1,
  kShareWrite = 0x2,
  kShareDelete = 0x4,
  kCreateNew = 1,
  kCreateAlways = 2,
  kOpenExisting = 3,
  kOpenAlways = 4,
  kTruncateExisting = 5,
};

// SetFilePointer origins.
enum : std::uint32_t { kFileBegin = 0, kFileCurrent = 1, kFileEnd = 2 };

// MoveFileExA flags.
enum : std::uint32_t {
  kMoveFileReplaceExisting = 0x1,
  kMoveFileCopyAllowed = 0x2,
  kMoveFileDelayUntilReboot = 0x4,
};

// GetDriveTypeA results.
enum : std::uint32_t {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRamdisk = 6,
};

Handle createFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                  std::uint32_t creation, std::uint32_t flagsAndAttributes);
bool closeHandle(Handle h);
bool readFile(Handle h, void* buffer, std::uint32_t count, std::uint32_t* done);
bool writeFile(Handle h, const void* buffer, std::uint32_t count, std::uint32_t* done);
// SetFilePointerEx: moves and reports the new position (may be null).
bool setFilePointer(Handle h, std::int64_t distance, std::uint32_t origin, std::int64_t* newPosition);
// GetFileInformationByHandle, reduced to what callers use.
bool getFileSize(Handle h, std::uint64_t* size);
bool setEndOfFile(Handle h);
bool flushFileBuffers(Handle h);
// Null pointers leave a time unchanged / unread.
bool getFileTime(Handle h, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite);
bool setFileTime(Handle h, const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite);

std::uint32_t getFileAttributes(const std::string& path);  // kInvalidAttributes when missing
bool setFileAttributes(const std::string& path, std::uint32_t attributes);
bool deleteFile(const std::string& path);
bool moveFile(const std::string& from, const std::string& to);
// MoveFileExA looked up in kernel32; `to` empty means "no target" (delete).
// Sets *available (when given) to whether the function exists.
bool moveFileEx(const std::string& from, const std::string& to, std::uint32_t flags, bool* available = nullptr);
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
bool createDirectory(const std::string& path);
bool removeDirectory(const std::string& path);
bool setCurrentDirectory(const std::string& path);
std::string getCurrentDirectory();

// FindFirstFileA / FindNextFileA / FindClose.
struct FindData {
  std::uint32_t attributes = 0;
  FileTime creationTime, lastAccessTime, lastWriteTime;
  std::uint32_t sizeHigh = 0, sizeLow = 0;
  std::string name;       // cFileName
  std::string shortName;  // cAlternateFileName
};
Handle findFirstFile(const std::string& pattern, FindData* out);  // kInvalidHandle on failure
bool findNextFile(Handle search, FindData* out);
bool findClose(Handle search);

std::string getTempPath();  // GetTempPathA; empty on failure
// GetTempFileNameA: creates the file; returns its name, empty on failure.
std::string getTempFileName(const std::string& folder, const std::string& prefix, std::uint32_t unique);
// GetShortPathNameA; empty on failure.
std::string getShortPathName(const std::string& path);
std::string getWindowsDirectory();
std::string getSystemDirectory();
std::string getFullPathName(const std::string& path);

std::uint32_t getDriveType(const std::string& root);  // root like "C:\"
std::uint32_t getLogicalDrives();                      // bit 0 = A:
// GetDiskFreeSpaceExA, looked up at each call. *available tells whether it exists.
bool getDiskFreeSpaceEx(const std::string& root, std::uint64_t* freeToCaller, std::uint64_t* total,
                        std::uint64_t* totalFree, bool* available);
bool getDiskFreeSpace(const std::string& root, std::uint32_t* sectorsPerCluster, std::uint32_t* bytesPerSector,
                      std::uint32_t* freeClusters, std::uint32_t* totalClusters);

bool fileTimeToLocalFileTime(const FileTime& in, FileTime* out);
bool localFileTimeToFileTime(const FileTime& in, FileTime* out);
bool fileTimeToSystemTime(const FileTime& in, SystemTime* out);
bool systemTimeToFileTime(const SystemTime& in, FileTime* out);
void getLocalTime(SystemTime* out);
void getSystemTime(SystemTime* out);
// Minutes to add to UTC to get local time (GetTimeZoneInformation bias, negated).
std::int32_t localUtcOffsetMinutes();

// GetPrivateProfileStringA / WritePrivateProfileStringA on an absolute ini path.
std::string getPrivateProfileString(const std::string& section, const std::string& key, const std::string& def,
                                    const std::string& file);
bool writePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);

// The fixed part of a file's version resource (version.dll:
// GetFileVersionInfoA + VerQueryValueA "\"), and one string of its
// first string table ("\StringFileInfo\<lang>\<name>").
struct FileVersion {
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
};
bool getFileVersion(const std::string& path, FileVersion* out);
bool getFileVersionString(const std::string& path, const std::string& name, std::string* out);

// BindImageEx(flags, path, NULL, NULL, NULL) from imagehlp.dll, looked up
// by name; false (ERROR_PROC_NOT_FOUND) when the function is missing.
bool bindImageEx(std::uint32_t flags, const std::string& path);

}  // namespace plat
