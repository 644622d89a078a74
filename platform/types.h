// Types and constants shared by every group of the platform layer.
//
// The platform layer is a thin, ANSI-only mirror of the Windows calls the
// installer relies on. Names are lower camel case in namespace `plat` (so
// that the Windows headers' A/W macros never collide with them); values of
// constants are the Windows values, so that code above this layer can keep
// the Windows error model: a call reports failure by its result and leaves
// the reason as the thread's last error (`plat::getLastError`).
//
// Two backends implement it: win32/ (the real API, cross-built with mingw)
// and fake/ (in memory, native, for unit tests). Only the win32 backend
// includes <windows.h>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Opaque handles. 0 means "none"; kInvalidHandle mirrors INVALID_HANDLE_VALUE.
using Handle = std::uintptr_t;
using WindowHandle = std::uintptr_t;
using ModuleHandle = std::uintptr_t;
using KeyHandle = std::uintptr_t;
constexpr Handle kInvalidHandle = ~static_cast<Handle>(0);

// Windows error codes (winerror.h values) used by the layer and its callers.
enum : std::uint32_t {
  kErrorSuccess = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorInvalidData = 13,
  kErrorOutOfMemory = 14,
  kErrorInvalidDrive = 15,
  kErrorCurrentDirectory = 16,
  kErrorNotSameDevice = 17,
  kErrorNoMoreFiles = 18,
  kErrorWriteProtect = 19,
  kErrorNotReady = 21,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleEof = 38,
  kErrorNotSupported = 50,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorCallNotImplemented = 120,
  kErrorInsufficientBuffer = 122,
  kErrorInvalidName = 123,
  kErrorModNotFound = 126,
  kErrorProcNotFound = 127,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorMoreData = 234,
  kErrorNoMoreItems = 259,
  kErrorPrivilegeNotHeld = 1314,
  kErrorCancelled = 1223,
  kErrorBadPathname = 161,
  kErrorDiskFull = 112,
  kErrorNegativeSeek = 131,
  kErrorEnvVarNotFound = 203,
  kErrorDirectory = 267,
  kErrorKeyDeleted = 1018,
  kErrorNoneMapped = 1332,
  kErrorResourceTypeNotFound = 1813,
};

// A Windows FILETIME: 100-ns intervals since 1601-01-01, as one 64-bit value.
struct FileTime {
  std::uint64_t ticks = 0;
  bool operator==(const FileTime& o) const { return ticks == o.ticks; }
  bool operator!=(const FileTime& o) const { return ticks != o.ticks; }
};

// A Windows SYSTEMTIME.
struct SystemTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// File attribute bits (FILE_ATTRIBUTE_*).
enum : std::uint32_t {
  kAttrReadOnly = 0x1,
  kAttrHidden = 0x2,
  kAttrSystem = 0x4,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
  kAttrTemporary = 0x100,
  // A junction, symbolic link or mount point: removing it must never
  // reach what it points to.
  kAttrReparsePoint = 0x400,
};
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

}  // namespace plat
