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
#include "builder/file_io.h"
#include "sg_core/paths.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& message) {
  *error = message;
  return false;
}

std::string corrupt(int code) { return "the setup is damaged (error code " + std::to_string(code) + ")"; }

// The stand-in root of the roles: every target lies below it or on
// another drive.
constexpr const char kRoot[] = "?:\\";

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
    if (i == 0) out += kRoot;
    out += text.substr(i + 1, close - i - 1);
    i = close;
  }
  return out;
}

// The target below `folder`; false for a target that would leave it (a
// ".." part left after resolving, or a network path).
bool localPath(const std::string& target, const fs::path& folder, fs::path* out) {
  std::string rest = target;
  fs::path base = folder;
  if (rest.compare(0, 3, kRoot) == 0) {
    rest.erase(0, 3);
  } else if (rest.size() >= 3 && rest[1] == ':' && rest[2] == '\\') {
    base /= std::string(1, rest[0]);
    rest.erase(0, 3);
  } else {
    return false;
  }
  *out = base;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") *out /= part;
    start = end + 1;
  }
  return true;
}

struct Extraction {
  fs::path folder;
  std::string* listing;
  std::string problem;
};

void writeFile(void* context, const FileRecord& record, const FileTarget& target) {
  Extraction& x = *static_cast<Extraction*>(context);
  if (!x.problem.empty()) return;
  fs::path path;
  if (!localPath(target.path, x.folder, &path)) {
    x.problem = record.FileName + ": target " + target.path + " lies outside the extraction folder";
    return;
  }
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::string error;
  if (!writeWholeFile(path.string(), std::string(reinterpret_cast<const char*>(record.bytes), record.size),
                      &error)) {
    x.problem = error;
    return;
  }
  *x.listing += target.path + "  " + std::to_string(record.size) + " bytes\n";
}

}  // namespace

bool extractSetup(const std::string& setupPath, const std::string& folder, std::string* listing,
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
  const fs::path setupFolder = fs::path(setupPath).parent_path();
  std::int32_t sequence = settings.VolumeSequence;
  for (int volume = 2; static_cast<std::int64_t>(area.size()) < dataSize; ++volume, ++sequence) {
    const std::string name = volumeFileName(settings.VolumeBaseName, volume);
    std::string content;
    if (!readWholeFile((setupFolder / name).string(), &content, error)) return false;
    std::int32_t word = 0;
    if (content.size() <= 4 || (std::memcpy(&word, content.data(), 4), word != sequence))
      return fail(error, name + ": not volume " + std::to_string(volume) + " of this setup (wrong sequence word)");
    const std::size_t missing = static_cast<std::size_t>(dataSize) - area.size();
    area.append(content, 4, std::min(missing, content.size() - 4));
  }
  if (ArchiveChecksum(area) != header.DataChecksum) return fail(error, corrupt(55));

  TargetFolders folders;
  folders.installDir = std::string(kRoot) + "InstallDir";
  folders.sharedPath = std::string(kRoot) + "SharedDir";
  folders.fontsFolder = std::string(kRoot) + "FontDir";
  folders.systemFolder = std::string(kRoot) + "SystemDir";
  folders.dataFolder = JoinPath(folders.installDir, settings.UninstallSubdir);
  folders.expandFolderVariables = expandAsFolders;
  Extraction extraction{fs::path(folder), listing, {}};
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
  if (!extraction.problem.empty()) return fail(error, extraction.problem);
  if (walked != 0) return fail(error, corrupt(walked));
  return true;
}

}  // namespace builder
