#include "builder/setup_extract.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "archive/archive_cursor.h"
#include "archive/checksum.h"
#include "archive/descramble.h"
#include "archive/flags.h"
#include "archive/header.h"
#include "archive/image_reader.h"
#include "archive/pe_section.h"
#include "archive/record_walk.h"
#include "archive/settings_reader.h"
#include "archive/settings_stream.h"
#include "archive/unpack.h"
#include "builder/data_writer.h"
#include "builder/extraction_path.h"
#include "builder/file_io.h"
#include "builder/host_files.h"
#include "sg_core/file_specs.h"
#include "sg_core/paths.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

std::string corrupt(int code) { return "the setup is damaged (error code " + std::to_string(code) + ")"; }

// "%Name%..." becomes "?:\Name..."; a variable later in the text becomes
// its bare name.
std::string expandAsFolders(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos || close == i + 1) {
      out += text[i];
      continue;
    }
    if (i == 0) out += kRoleRoot;
    out += text.substr(i + 1, close - i - 1);
    i = close;
  }
  return out;
}

// The installer resolves a record's own relative folder against the
// installation folder (the shared folder for kind 1), a folder from the
// root ("\Tools\") on that folder's drive, and "D:Tools\" as the same
// folders on drive D. The role folders stand on no real drive, where those
// rules find none, so they are redone here on a stand-in letter and mapped
// back: "?:\" is the installation drive's root, as it already is for
// "..\Sibling\".
std::string onRoleDrive(const FileRecord& record, const std::string& target) {
  const bool onDrive = target.size() >= 2 && target[1] == ':';
  if (target.compare(0, 3, kRoleRoot) == 0 || IsAbsolutePath(target)) return target;
  std::string path = target;
  if (!ResolveRelative(path, record.DestinationKind == 1 ? "R:\\SharedDir" : "R:\\InstallDir")) return target;
  if (onDrive || path.compare(0, 3, "R:\\") != 0) return path;
  return std::string(kRoleRoot) + path.substr(3);
}

struct Extraction {
  std::string folder;
  ExtractionResult* result;
};

void writeFile(void* context, const FileRecord& record, const FileTarget& target) {
  Extraction& x = *static_cast<Extraction*>(context);
  std::vector<std::string> parts;
  std::string reason;
  const std::string path = onRoleDrive(record, target.path);
  if (!extractionParts(path, &parts, &reason) ||
      !writeFileBelow(x.folder, parts, std::string(reinterpret_cast<const char*>(record.bytes), record.size),
                      &reason)) {
    x.result->refused.push_back({record.FileName, path, reason});
    return;
  }
  x.result->listing += path + "  " + std::to_string(record.size) + " bytes\n";
}

}  // namespace

bool extractSetup(const std::string& setupPath, const std::string& folder, ExtractionResult* result,
                  std::string* error) {
  std::string bytes;
  if (!readWholeFile(setupPath, &bytes, error)) return false;
  MemoryImageReader file(bytes.data(), bytes.size());
  SetupSection section;
  const int found = findSetupSection(&file, &section);
  if (found == kNoSetupSection) return fail(error, "no .setup section: this executable carries no setup archive");
  if (found != 0) return fail(error, corrupt(found));
  const std::uint64_t rawOffset = static_cast<std::uint32_t>(section.sectionRawOffset);
  if (rawOffset > bytes.size()) return fail(error, "the .setup section lies beyond the end of the file");
  std::uint64_t rawSize = static_cast<std::uint32_t>(section.sectionRawSize);
  if (rawOffset + rawSize > bytes.size()) rawSize = bytes.size() - rawOffset;
  const std::uint8_t* sectionBase = reinterpret_cast<const std::uint8_t*>(bytes.data()) + rawOffset;
  ArchiveCursor cursor(sectionBase, static_cast<std::size_t>(rawSize));
  ArchiveHeader header;
  std::string block;
  const HeaderCheck check = readArchiveHeader(&cursor, &header, &block);
  if (!check.ok()) return fail(error, check.kind == HeaderCheck::kCorrupt ? corrupt(check.code) : "newer format");
  const std::int64_t dataStart = cursor.offset();

  descramble(&block, header.SettingsCheck);
  if (!unpackBlock(&block)) return fail(error, corrupt(47));
  SettingsStream stream(block);
  SettingsReadContext context;
  context.settingsCheck = header.SettingsCheck;
  context.ownFileSize = static_cast<std::int64_t>(bytes.size());
  context.applyReadActions = false;
  Settings settings;
  const int code = readSettings(&stream, context, &settings);
  if (code != kSettingsOk) return fail(error, corrupt(code));

  // The data area: the part the setup carries, then the volumes.
  std::string area;
  const std::int64_t dataSize = header.DataSize;
  std::int64_t begin = static_cast<std::int64_t>(rawOffset) + dataStart;
  std::int64_t end = settings.ReadDataFromFile ? static_cast<std::int64_t>(bytes.size())
                                               : static_cast<std::int64_t>(rawOffset) +
                                                     std::min<std::int64_t>(header.ImageArchiveSize, rawSize);
  end = std::min(end, begin + dataSize);
  if (end > begin) area.assign(bytes, static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
  const fs::path setupFolder = hostPath(setupPath).parent_path();
  std::int32_t sequence = settings.VolumeSequence;
  for (int volume = 2; static_cast<std::int64_t>(area.size()) < dataSize; ++volume, ++sequence) {
    const std::string name = volumeFileName(settings.VolumeBaseName, volume);
    std::string content;
    if (!readWholeFile(utf8Path(setupFolder / hostPath(name)), &content, error)) return false;
    std::int32_t word = 0;
    if (content.size() <= 4 || (std::memcpy(&word, content.data(), 4), word != sequence))
      return fail(error, name + ": not volume " + std::to_string(volume) + " of this setup (wrong sequence word)");
    const std::size_t missing = static_cast<std::size_t>(dataSize) - area.size();
    area.append(content, 4, std::min(missing, content.size() - 4));
  }
  if (ArchiveChecksum(area) != header.DataChecksum) return fail(error, corrupt(55));

  TargetFolders folders;
  folders.installDir = std::string(kRoleRoot) + "InstallDir";
  folders.sharedPath = std::string(kRoleRoot) + "SharedDir";
  folders.fontsFolder = std::string(kRoleRoot) + "FontDir";
  folders.systemFolder = std::string(kRoleRoot) + "SystemDir";
  folders.dataFolder = JoinPath(folders.installDir, settings.UninstallSubdir);
  folders.expandFolderVariables = expandAsFolders;
  // The folder is the user's own choice, so it is made as named (links and all).
  std::error_code made;
  fs::create_directories(hostPath(folder), made);
  if (made) return fail(error, "cannot create the folder " + folder + ": " + made.message());
  Extraction extraction{folder, result};
  RecordWalk walk;
  walk.data = reinterpret_cast<const std::uint8_t*>(area.data());
  walk.size = static_cast<std::int32_t>(area.size());
  walk.fileSizes = &header.FileSizes;
  walk.testChecksums = settings.ProductFlags.word2Has(kWord2TestDataChecksums);
  walk.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  walk.folders = &folders;
  walk.context = &extraction;
  walk.onFile = writeFile;
  const int walked = walkFileRecords(walk);
  if (walked != 0) return fail(error, corrupt(walked));
  if (!result->refused.empty())
    return fail(error, std::to_string(result->refused.size()) + " of " + std::to_string(header.FileSizes.size()) +
                           " files were not extracted");
  return true;
}

}  // namespace builder
