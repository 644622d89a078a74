// Reads a setup's settings block on Windows with the installer's own code,
// for comparing with what `vorlune-build inspect` reads natively:
//   read_setup.exe SETUP.exe
// prints one JSON object:
//   {"code": n, "stage": "...", "settings": {...}}
// `code` is 0 for a sound block, else the corrupt-installer number the
// installer would report (-1: no .setup section, -2: newer format, -3: the
// file cannot be opened or read). `stage` names the step that decided it.
// `settings` is the record as far as it was read, printed by the same
// printer `inspect --json` uses; it is missing when reading stopped before
// the settings block. Exit code 0 when sound, 1 when damaged, 2 on misuse.
//
// The file is read as the installer reads itself: the PE headers through
// DiskFile, the archive from the section's raw data in the file (the same
// bytes the loader maps), then descrambling, unpacking and readSettings
// with the read-time actions off, so every field shows as stored.
#include <cstdio>
#include <string>

#include "archive/archive_cursor.h"
#include "archive/archive_errors.h"
#include "archive/descramble.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"
#include "builder/inspect_settings.h"
#include "sg_core/disk_file.h"

namespace {

constexpr int kNoSection = -1;
constexpr int kNewerFormat = -2;
constexpr int kUnreadable = -3;

class DiskImageReader final : public ImageReader {
 public:
  explicit DiskImageReader(DiskFile* file) : file_(file) {}
  bool readAt(std::int64_t offset, void* buffer, std::int32_t count) override {
    return file_->ReadAt(offset, buffer, count);
  }
  bool seekTo(std::int32_t offset) override { return file_->SeekTo(offset); }

 private:
  DiskFile* file_;
};

int report(int code, const char* stage, const std::string* printedSettings) {
  std::printf("{\"code\": %d, \"stage\": \"%s\"", code, stage);
  if (printedSettings) {
    std::string s = *printedSettings;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    std::printf(", \"settings\": %s", s.c_str());
  }
  std::printf("}\n");
  std::fflush(stdout);
  return code == 0 ? 0 : 1;
}

int readSetup(const std::string& path) {
  DiskFile file;
  if (file.Open(path, kModeReadShared) != 0) return report(kUnreadable, "open", nullptr);
  const std::int64_t fileSize = file.Size();

  DiskImageReader reader(&file);
  SetupSection section;
  const int found = findSetupSection(&reader, &section);
  if (found == kNoSetupSection) return report(kNoSection, "section", nullptr);
  if (found != 0) return report(found, "section", nullptr);

  // Only SizeOfRawData bytes belong to the section, and the file may end
  // earlier: the header reader then reports the field that does not fit.
  std::int64_t rawSize = section.sectionRawSize > 0 ? section.sectionRawSize : 0;
  const std::int64_t rawOffset = static_cast<std::uint32_t>(section.sectionRawOffset);
  if (rawOffset > fileSize) return report(kUnreadable, "section", nullptr);
  if (rawOffset + rawSize > fileSize) rawSize = fileSize - rawOffset;
  std::string raw;
  if (!file.ReadBlock(rawOffset, static_cast<std::int32_t>(rawSize), raw))
    return report(kUnreadable, "section", nullptr);

  ArchiveCursor cursor(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  ArchiveHeader header;
  std::string block;
  const HeaderCheck check = readArchiveHeader(&cursor, &header, &block);
  if (check.kind == HeaderCheck::kVersionMismatch) return report(kNewerFormat, "header", nullptr);
  if (!check.ok()) return report(check.code, "header", nullptr);

  descramble(&block, header.SettingsCheck);
  if (!unpackBlock(&block)) return report(kErrorSettingsUnpack, "unpack", nullptr);

  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = header.SettingsCheck;
  context.ownFileSize = fileSize;
  context.applyReadActions = false;
  Settings record;
  const int code = readSettings(&stream, context, &record);
  std::string printed;
  printSettings(record, true, printed);
  return report(code, "settings", &printed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_setup SETUP.exe\n");
    return 2;
  }
  return readSetup(argv[1]);
}
