// Folder listing: one search over a pattern such as "C:\Folder\*.*".
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "sg_core/datetime.h"

struct FoundFile {
  std::uint32_t attributes = 0;  // Windows attribute bits
  std::uint64_t size = 0;
  std::string name;
  std::string shortName;  // the 8.3 name; empty when it is the name itself
  // In local time.
  DateTime lastAccessTime, lastWriteTime, creationTime;

  bool IsFolder() const { return (attributes & plat::kAttrDirectory) != 0; }
};

// Entries that no file can be named like ("." and "..", names with
// wildcard or reserved characters) are skipped.
class FileFinder {
 public:
  FileFinder() = default;
  ~FileFinder() { Close(); }
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Closes any previous search. False when nothing matches.
  bool FindFirst(const std::string& pattern, FoundFile& out);
  // False at the end; the search is closed then.
  bool FindNext(FoundFile& out);
  void Close();
  // The folder part of the pattern, to build the entries' full paths.
  const std::string& Folder() const { return folder; }

 private:
  plat::Handle search = 0;
  std::string folder;
};
