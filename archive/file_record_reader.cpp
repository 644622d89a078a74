/*
 * Parses one record front to back with a cursor, stopping at the first error, when *out may be
 * partly filled. The file bytes are not copied, so the record must outlive the result.
 */
#include "archive/file_record_reader.h"

#include "archive/archive_cursor.h"
#include "archive/checksum.h"
#include "archive/data_area_errors.h"
#include "archive/header.h"

namespace {

// A field running past the record's end is damage the builder never
// produces; it counts as a record without a usable name.
bool readTime(ArchiveCursor* cursor, FileTimeFields* time) {
  std::int32_t* fields[] = {&time->year, &time->month, &time->day, &time->hour, &time->minute, &time->second};
  for (std::int32_t* field : fields)
    if (!cursor->readWord(field)) return false;
  return true;
}

}  // namespace

int readFileRecord(const std::uint8_t* record, std::size_t size, std::int32_t fileSize, FileRecord* out,
                   void (*betweenFields)()) {
  ArchiveCursor cursor(record, size);
  if (!cursor.readText(&out->FileName) || out->FileName.empty()) return kErrorFileName;
  if (!cursor.readWord(&out->DestinationKind) || !cursor.readWord(&out->FileFlags) ||
      !cursor.readWord(&out->FileAttributes))
    return kErrorFileName;
  if (fileSize < 0) return kErrorFileSizeNegative;
  if (fileSize > kMaxFileSize) return kErrorFileSizeTooLarge;
  // Tested before the cursor moves, so that the view and the checksum below stay within the
  // record.
  if (cursor.remaining() < fileSize) return kErrorFileName;
  out->bytes = cursor.position;
  out->size = fileSize;
  cursor.position += fileSize;
  if (!cursor.readWord(&out->FileChecksum)) return kErrorFileName;
  if (ArchiveChecksum(out->bytes, out->size) != out->FileChecksum) return kErrorFileChecksum;
  if (betweenFields) betweenFields();
  if (!readTime(&cursor, &out->FileTime) || !cursor.readText(&out->FileText)) return kErrorFileName;
  // Without a shortcut bit no icon is stored: for FileFlags 0x20 the next text is already
  // ShortcutArguments. Clearing first keeps a reused *out from showing an earlier record's icon.
  out->ShortcutIcon.clear();
  if ((out->FileFlags & kFileShortcutMask) != 0 && !cursor.readText(&out->ShortcutIcon)) return kErrorFileName;
  if (!cursor.readText(&out->ShortcutArguments) || !cursor.readText(&out->DestinationFolder) ||
      !cursor.readText(&out->ShortcutWorkingFolder))
    return kErrorFileName;
  return 0;
}
