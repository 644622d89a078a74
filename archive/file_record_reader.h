// Reading one file record of the record stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/file_record.h"

// Reads the fields of the `size` bytes at `record` (what follows its length
// word) in record order. `fileSize` is the record's FileSizes entry; the
// file bytes are left in place, so out->bytes points into `record`. `betweenFields`
// (may be null) runs once the file's checksum has passed, before FileTime
// is read, so that a window stays responsive during a long extraction.
// 0 on success, else the error number: 70 for an empty FileName (and for a
// record too short for its fields), 71 / 72 for a size below 0 or above
// 0x40000000, 100 for a wrong file checksum.
int readFileRecord(const std::uint8_t* record, std::size_t size, std::int32_t fileSize, FileRecord* out,
                   void (*betweenFields)() = nullptr);
