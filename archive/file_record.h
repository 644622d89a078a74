// One file of the data area as its record stores it.
//
// The record stream of the data area is a sequence of file records, each
// prefixed by its length. A record carries the file's name, where it goes,
// how it is installed, its bytes and their checksum, its time and the
// fields of its shortcut. The file's length is not in the record: the i-th
// record's bytes are FileSizes[i] long, as the archive header lists them.
#pragma once

#include <cstdint>
#include <string>

// Bits of FileFlags.
constexpr std::int32_t kFileDesktopShortcut = 0x1;
constexpr std::int32_t kFileStartMenuShortcut = 0x2;
constexpr std::int32_t kFileShortcutMask = 0x3;  // ShortcutIcon is stored only with one of these
constexpr std::int32_t kFileInstallRuleMask = 0x1C;
constexpr std::int32_t kFileShared = 0x20;           // never removed by the uninstaller
constexpr std::int32_t kFileInDataFolder = 0x40;     // target in the data folder

// FileAttributes value that leaves the written file's attributes alone.
constexpr std::int32_t kKeepFileAttributes = -1;

// The six words of FileTime. A month of 0 or a negative hour means the file
// carries no time.
struct FileTimeFields {
  std::int32_t year = 0, month = 0, day = 0, hour = -1, minute = 0, second = 0;
  bool hasTime() const { return month != 0 && hour >= 0; }
};

// Every field of a record except the file bytes, in record order.
struct FileRecordFields {
  std::string FileName;  // may hold a relative folder; never empty
  std::int32_t DestinationKind = 0;
  std::int32_t FileFlags = 0;
  std::int32_t FileAttributes = kKeepFileAttributes;
  std::uint32_t FileChecksum = 0;  // ArchiveChecksum of the file bytes
  FileTimeFields FileTime;
  std::string FileText;  // version (kinds 6-9), font name (4), shortcut name (0, 5)
  std::string ShortcutIcon;  // stored only when FileFlags & kFileShortcutMask
  std::string ShortcutArguments;
  std::string DestinationFolder;  // "", a new name, a folder ending in "\" or a full path
  std::string ShortcutWorkingFolder;
};

// A record read from the stream: the file bytes are a view into the record,
// valid only while the record is.
struct FileRecord : FileRecordFields {
  const std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
};
