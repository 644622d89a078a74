// The process-wide state of the setup archive: where it lies, its header and
// the read position in it. Filled once by locateArchive, read-only after
// that, except that the data area moves archiveCursor from record to record.
#pragma once

#include <cstdint>

#include "archive/archive_cursor.h"
#include "archive/header.h"
#include "archive/pe_section.h"
#include "sg_core/disk_file.h"

struct ArchiveLocation : SetupSection {
  // The executable, open for reading for the whole run: the data area is read
  // from it later.
  DiskFile ownFile;
  std::int32_t ownFileSize = 0;
  // Where the archive begins in the running program's mapped image.
  const std::uint8_t* sectionBase = nullptr;
  // Offset from sectionBase of the data area (the first byte behind the
  // packed settings).
  std::int32_t dataStart = 0;
};

extern ArchiveLocation archiveLocation;
extern ArchiveHeader archiveHeader;
// Spans [sectionBase, sectionBase + sectionRawSize).
extern ArchiveCursor archiveCursor;
