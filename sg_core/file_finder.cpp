/*
 * Walks a folder search entry by entry and converts each accepted entry into a FoundFile.
 * FindFirst opens the search and FindNext continues it, both passing over unacceptable names; the
 * search handle is 0 whenever no search is open.
 */
#include "sg_core/file_finder.h"

#include "platform/files.h"
#include "sg_core/paths.h"

namespace {

bool acceptableName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/<>|*?:;\"") == std::string::npos;
}

DateTime localDateTime(const plat::FileTime& utc) {
  plat::FileTime local;
  // If the conversion fails, the UTC time is used unchanged.
  if (!plat::fileTimeToLocalFileTime(utc, &local)) local = utc;
  return DateTimeFromFileTicks(local.ticks);
}

void fill(const plat::FindData& data, FoundFile& out) {
  out.attributes = data.attributes;
  // Widened before the shift so the high half is not lost: high 1 and low 5 give 4294967301.
  out.size = (static_cast<std::uint64_t>(data.sizeHigh) << 32) + data.sizeLow;
  out.name = data.name;
  out.shortName = data.shortName;
  out.lastAccessTime = localDateTime(data.lastAccessTime);
  out.lastWriteTime = localDateTime(data.lastWriteTime);
  out.creationTime = localDateTime(data.creationTime);
}

}  // namespace

bool FileFinder::FindFirst(const std::string& pattern, FoundFile& out) {
  Close();
  folder = FolderPart(pattern);
  plat::FindData data;
  plat::Handle h = plat::findFirstFile(pattern, &data);
  if (h == plat::kInvalidHandle || h == 0) return false;
  search = h;
  if (acceptableName(data.name)) {
    fill(data, out);
    return true;
  }
  // The first entry is often ".", so the search goes on to the next acceptable one.
  return FindNext(out);
}

bool FileFinder::FindNext(FoundFile& out) {
  plat::FindData data;
  while (search != 0) {
    if (!plat::findNextFile(search, &data)) {
      // With the handle back at 0, further calls return false at once.
      Close();
      return false;
    }
    if (acceptableName(data.name)) {
      fill(data, out);
      return true;
    }
  }
  return false;
}

void FileFinder::Close() {
  if (search != 0) plat::findClose(search);
  search = 0;
}
