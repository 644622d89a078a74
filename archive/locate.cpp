#include "archive/locate.h"

#include "archive/archive_errors.h"
#include "archive/uninstaller_image.h"
#include "platform/system.h"
#include "report/errors.h"
#include "sg_core/file_error.h"

ArchiveLocation archiveLocation;
ArchiveHeader archiveHeader;
ArchiveCursor archiveCursor;

namespace {

// The executable file seen through the ImageReader interface.
class OwnFileReader final : public ImageReader {
 public:
  explicit OwnFileReader(DiskFile* file) : file_(file) {}
  bool readAt(std::int64_t offset, void* buffer, std::int32_t count) override {
    return file_->ReadAt(offset, buffer, count);
  }
  bool seekTo(std::int32_t offset) override { return file_->SeekTo(offset); }

 private:
  DiskFile* file_;
};

void openOwnFile(const std::string& ownPath, ArchiveLocation* location) {
  if (location->ownFile.Open(ownPath, kModeReadShared) != 0) {
    const std::string modulePath = plat::getModuleFileName();
    const FileError code = location->ownFile.Open(modulePath, kModeReadShared);
    if (code != 0)
      fatalf("Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s",
             modulePath.c_str(), static_cast<int>(code), FileErrorText(code));
  }
  const std::int64_t size = location->ownFile.Size();
  location->ownFileSize = size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
}

}  // namespace

bool ModuleLacksArchive() {
  DiskFile file;
  if (file.Open(plat::getModuleFileName(), kModeReadShared) != 0) return false;
  OwnFileReader reader(&file);
  SetupSection section;
  // The uninstaller of a setup with four sections keeps three, which the
  // section count check refuses before any name is compared.
  const int found = findSetupSection(&reader, &section);
  return found == kNoSetupSection || found == kErrorSectionCount;
}

std::string locateArchive(const std::string& ownPath) {
  ArchiveLocation& location = archiveLocation;
  openOwnFile(ownPath, &location);

  OwnFileReader reader(&location.ownFile);
  SetupSection section;
  const int found = findSetupSection(&reader, &section);
  if (found == kNoSetupSection) fatal(kNoArchiveNotice);
  if (found != 0) reportCorrupt(found);
  static_cast<SetupSection&>(location) = section;

  // The archive is read where the loader mapped the section; only its
  // SizeOfRawData bytes come from the file, so nothing beyond them is read.
  location.sectionBase = plat::getModuleBase() + section.virtualAddress;
  const std::size_t length = section.sectionRawSize > 0 ? static_cast<std::size_t>(section.sectionRawSize) : 0;
  archiveCursor = ArchiveCursor(location.sectionBase, length);

  std::string packedSettings;
  const HeaderCheck check = readArchiveHeader(&archiveCursor, &archiveHeader, &packedSettings);
  if (check.kind == HeaderCheck::kVersionMismatch) fatal(versionMismatchText(check.version, setupCaption));
  if (check.kind == HeaderCheck::kCorrupt) reportCorrupt(check.code);
  location.dataStart = static_cast<std::int32_t>(archiveCursor.offset());
  return packedSettings;
}

std::string buildUninstallerImage(const ArchiveLocation& location, const ArchiveHeader& header,
                                  std::uint32_t flagWord2, std::int32_t patchOffset, const std::string& patchBytes) {
  UninstallerImageInput input;
  input.ownFileSize = location.ownFileSize;
  input.section = location;
  input.imageChecksum = header.ImageChecksum;
  input.flagWord2 = flagWord2;
  input.patchOffset = patchOffset;
  input.patchBytes = patchBytes;
  // Reading moves nothing: DiskFile::ReadAt restores the position, which the
  // data area relies on.
  OwnFileReader reader(const_cast<DiskFile*>(&location.ownFile));
  std::string image;
  const int code = buildUninstallerImage(&reader, input, &image);
  if (code != 0) reportCorrupt(code);
  return image;
}
