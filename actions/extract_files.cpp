// The installer's sink for the files the data area hands over.
#include "actions/extract_files.h"

#include "actions/folder_variables.h"
#include "actions/install_file.h"
#include "actions/shared_files.h"
#include "archive/archive_state.h"
#include "archive/flags.h"
#include "archive/settings.h"
#include "report/errors.h"
#include "run/options.h"
#include "sg_core/paths.h"

namespace {

std::string expandFolderText(const std::string& text) {
  std::string expanded = text;
  ExpandFolderVariables(expanded);
  return expanded;
}

// The shared-file lists come before the file rules, so that a shared file
// is counted even when the copy on the machine is kept.
bool installExtractedFile(const FileRecord& record, const FileTarget& target) {
  addToSharedLists(record, target.path);
  return InstallFile(record, target);
}

// The folder memory ends with the loop, also when a damaged record ends
// the run from inside it.
struct FolderMemory {
  FolderMemory() { RememberPreparedFolders(true); }
  ~FolderMemory() { RememberPreparedFolders(false); }
};

int extractWithFolderMemory(const AssembledDataArea& area, const ExtractionContext& context) {
  FolderMemory memory;
  return extractFilesFrom(area, context);
}

}  // namespace

void extractFiles(AssembledDataArea* area) {
  ExtractionContext context;
  context.fileSizes = archiveHeader.FileSizes;
  context.testChecksums = settings.ProductFlags.word2Has(kWord2TestDataChecksums);
  context.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  context.folders.installDir = installDir;
  context.folders.sharedPath = settings.SharedPath;
  context.folders.fontsFolder = expandFolderText("%FontDir%");
  context.folders.systemFolder = expandFolderText("%SystemDir%");
  context.folders.dataFolder = JoinPath(installDir, settings.UninstallSubdir);
  context.folders.expandFolderVariables = expandFolderText;
  context.takeFile = installExtractedFile;
  const int code = extractWithFolderMemory(*area, context);
  if (code != 0) reportCorrupt(code);
  area->buffer.release();
  area->view = nullptr;
  area->size = 0;
}
