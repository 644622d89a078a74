/*
 * Works out the path a data-area file is written to. computeTargetPath tries the record's own
 * folder first, then the data folder flag, then the default folder of the kind, and the first that
 * applies settles the result.
 */
#include "archive/target_path.h"

#include "archive/data_area_errors.h"
#include "sg_core/file_specs.h"
#include "sg_core/paths.h"

bool defaultFolderOfKind(std::int32_t kind, const TargetFolders& folders, std::string* folder) {
  switch (kind) {
    case 0: case 5: case 9: *folder = folders.installDir; return true;
    case 1: *folder = folders.sharedPath; return true;
    case 4: *folder = folders.fontsFolder; return true;
    case 6: case 7: case 8: *folder = folders.systemFolder; return true;
    default: return false;
  }
}

static bool endsWith(const std::string& text, const char* tail) {
  const std::string::size_type n = std::char_traits<char>::length(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

int computeTargetPath(FileRecordFields* record, const TargetFolders& folders, FileTarget* out) {
  std::string own = record->DestinationFolder;
  // Only a new name: it is written into the record, so the caller sees the change, and the rules
  // below then choose the folder.
  if (!own.empty() && own.find('\\') == std::string::npos) {
    record->FileName = own;
    own.clear();
  }
  if (!own.empty()) {
    if (folders.expandFolderVariables) own = folders.expandFolderVariables(own);
    if (endsWith(own, "\\\\")) own.pop_back();
    ResolveRelative(own, record->DestinationKind == 1 ? folders.sharedPath : folders.installDir);
    // A folder ending in "\" gets the file name appended, otherwise the text already is the full
    // path: "C:\Data\" with "a.txt" gives "C:\Data\a.txt".
    if (endsWith(own, "\\")) own += FileNamePart(record->FileName);
    out->path = own;
    out->placedByOwnFolder = true;
    return 0;
  }
  if (record->FileFlags & kFileInDataFolder) {
    out->path = JoinPath(folders.dataFolder, record->FileName);
    out->placedByOwnFolder = false;
    return 0;
  }
  std::string folder;
  if (!defaultFolderOfKind(record->DestinationKind, folders, &folder)) return kErrorNoDefaultFolder;
  out->path = JoinPath(folder, record->FileName);
  const std::int32_t kind = record->DestinationKind;
  out->placedByOwnFolder = kind == 0 || kind == 5 || kind == 9;
  return 0;
}
