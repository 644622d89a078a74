// The data area of a finished setup as the builder's tools read it: where
// its bytes are (the setup itself, then the volume files beside it), how a
// copy cut short is told from one with volumes, and the walk over its file
// records with targets on the stand-in role folders ("?:\InstallDir\...").
// `inspect` and `--extract` share all of it, so the listing shows exactly
// the files and targets the extraction writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/file_record.h"
#include "archive/header.h"
#include "archive/pe_section.h"
#include "archive/settings.h"

namespace builder {

// "" when the file holds the whole .setup section its section table
// declares; else what is missing, in words, for a setup whose download or
// copy was cut short.
std::string truncationProblem(std::uint64_t fileSize, const SetupSection& section);

// Where the archive sits in the setup's bytes.
struct ArchivePlace {
  std::uint64_t rawOffset = 0;  // the section's file offset
  std::uint64_t rawSize = 0;    // its bytes inside the file
  std::int64_t dataStart = 0;   // the data area's offset in the section (after header and settings)
};

// The product keeps part of its data area in volume files: the archive in
// the setup ends before the data area does.
bool hasVolumes(const ArchiveHeader& header, const Settings& settings, const ArchivePlace& place);

// The whole data area: the part in `bytes` (the setup), then, only for a
// product with volumes, volume files 2, 3, ... from `volumeFolder`. False
// with a message for a missing or foreign volume or a data area that ends
// early; `area` then holds what was found.
bool collectDataArea(const std::string& bytes, const ArchivePlace& place, const ArchiveHeader& header,
                     const Settings& settings, const std::string& volumeFolder, std::string* area,
                     std::string* error);

// Each file record of `area` with its target, in data-area order. Returns
// the installer's error number for a damaged area, 0 when every file was
// handed over.
using SetupFileVisitor = std::function<void(const FileRecord& record, const std::string& target)>;
int walkSetupFiles(const std::string& area, const ArchiveHeader& header, const Settings& settings,
                   const SetupFileVisitor& visit);

}  // namespace builder
