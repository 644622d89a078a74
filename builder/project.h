// A product as its project file describes it: the complete settings record,
// the files in data-area order, and how the data area is packed and split.
// See docs/project-file.md for every key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/file_record.h"
#include "archive/settings.h"
#include "builder/data_writer.h"

namespace builder {

// One file to install: its record fields and where its bytes come from.
struct ProjectFile {
  FileRecordFields fields;
  std::string sourcePath;  // as found on disk
  std::uint64_t size = 0;  // when the project was read
};

// A file the build reads, and what the project calls it ("files[2]",
// "pages.license_files"), so that an output about to replace it is named.
struct ProjectInput {
  std::string path;
  std::string role;
};

struct Project {
  Settings settings;
  std::vector<ProjectFile> files;  // in data-area order
  DataAreaOptions data;
  std::int64_t setupMaxSize = -1;   // data-area bytes kept in the setup; < 0: no limit
  std::int64_t volumeMaxSize = -1;  // bytes per volume file; < 0: no limit
  bool volumeBaseNameGiven = false; // else the output file's name stem is used
  std::vector<ProjectInput> inputs; // every file read, the payload included
};

// The background gradient of a project that names neither `top_color` nor
// `bottom_color` (COLORREF 0x00BBGGRR): #244078 at the top to #0E1634.
constexpr std::int32_t kDefaultTopColor = 0x00784024;
constexpr std::int32_t kDefaultBottomColor = 0x0034160E;

// Reads and checks a project file. Paths in it are relative to its folder.
// On failure `error` holds one "file:line:column: message" line per problem.
bool readProject(const std::string& path, Project* project, std::string* error);

// The same from text; `sourceName` names it in messages and `baseDir` is
// the folder relative paths start from.
bool readProjectText(const std::string& text, const std::string& sourceName, const std::string& baseDir,
                     Project* project, std::string* error);

}  // namespace builder
