// The file records of a setup as inspect lists them: per file its target
// (on the stand-in role folders, as --extract writes it), size, time, kind,
// replacement rule, flags and the rest of its record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/file_record.h"

namespace builder {

struct ListedFile {
  FileRecordFields fields;
  std::int64_t size = 0;
  std::string target;
};

// Appends the list: text lines, or (with `json`) one JSON array.
void printFileList(const std::vector<ListedFile>& files, bool json, std::string& out);

}  // namespace builder
