#include "builder/setup_data.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "archive/checksum.h"
#include "archive/flags.h"
#include "archive/record_walk.h"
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

// "%Name%..." becomes "?:\Name..."; a variable later in the text becomes
// its bare name.
std::string expandAsFolders(const std::string& text) {
  // "%Tools%\bin" finds its closing sign at 6, so it becomes "?:\Tools\bin".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    // A percent sign without a partner, or directly followed by another, is copied as it stands
    // and the scan goes on with the next character: "%%A%" gives "%A", without the role root
    // because the variable does not start the text.
    if (close == std::string::npos || close == i + 1) {
      out += text[i];
      continue;
    }
    if (i == 0) out += kRoleRoot;
    out += text.substr(i + 1, close - i - 1);
    // The loop's own increment then steps past the closing percent sign.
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
  // Noted before resolving, because ResolveRelative rewrites the path and the result no longer
  // tells whether the drive came from the target.
  const bool onDrive = target.size() >= 2 && target[1] == ':';
  if (target.compare(0, 3, kRoleRoot) == 0 || IsAbsolutePath(target)) return target;
  std::string path = target;
  // A path that cannot be resolved is handed on unchanged.
  if (!ResolveRelative(path, record.DestinationKind == 1 ? "R:\\SharedDir" : "R:\\InstallDir")) return target;
  if (onDrive || path.compare(0, 3, "R:\\") != 0) return path;
  // Drops the three characters "R:\", so "R:\InstallDir\a.txt" becomes "?:\InstallDir\a.txt".
  return std::string(kRoleRoot) + path.substr(3);
}

// Carries the visitor through the record walk's untyped context pointer. It only borrows the
// visitor, which must outlive the walk.
struct Walk {
  const SetupFileVisitor* visit;
};

void onFile(void* context, const FileRecord& record, const FileTarget& target) {
  (*static_cast<Walk*>(context)->visit)(record, onRoleDrive(record, target.path));
}

std::string byteCount(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

}  // namespace

std::string truncationProblem(std::uint64_t fileSize, const SetupSection& section) {
  // Going through 32 unsigned bits keeps an offset with its top bit set positive, and adding in 64
  // bits keeps offset plus size from wrapping.
  const std::uint64_t offset = static_cast<std::uint32_t>(section.sectionRawOffset);
  const std::uint64_t end = offset + static_cast<std::uint32_t>(section.sectionRawSize);
  // With offset 1000 and size 500 the section ends at byte 1500; a file of 1400 bytes is 100
  // short.
  if (end <= fileSize) return "";
  return "the setup is truncated: its .setup section ends at byte " + std::to_string(end) + " but the file has " +
         byteCount(fileSize) + " (" + byteCount(end - fileSize) +
         " missing); the download or copy was cut short, fetch the setup again";
}

bool hasVolumes(const ArchiveHeader& header, const Settings& settings, const ArchivePlace& place) {
  if (settings.ReadDataFromFile) return false;
  // ImageArchiveSize counts from the section's start, so taking off dataStart leaves the data
  // bytes held in the setup. With 5000, a dataStart of 1000 and a DataSize of 10000, 4000 bytes
  // are inside and the rest is in volumes.
  return static_cast<std::int64_t>(header.ImageArchiveSize) - place.dataStart < header.DataSize;
}

bool collectDataArea(const std::string& bytes, const ArchivePlace& place, const ArchiveHeader& header,
                     const Settings& settings, const std::string& volumeFolder, std::string* area,
                     std::string* error) {
  area->clear();
  const std::int64_t dataSize = header.DataSize;
  // dataStart is relative to the section; adding rawOffset makes it a position in the file.
  const std::int64_t begin = static_cast<std::int64_t>(place.rawOffset) + place.dataStart;
  std::int64_t end = settings.ReadDataFromFile
                         ? static_cast<std::int64_t>(bytes.size())
                         : static_cast<std::int64_t>(place.rawOffset) +
                               std::min<std::int64_t>(header.ImageArchiveSize, static_cast<std::int64_t>(place.rawSize));
  // Cuts off whatever follows the data area, such as section padding when reading up to the end of
  // the file.
  end = std::min(end, begin + dataSize);
  // If the start lies at or behind the end, the area stays empty and the size check below deals
  // with it.
  if (end > begin) area->assign(bytes, static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
  if (static_cast<std::int64_t>(area->size()) < dataSize && !hasVolumes(header, settings, place))
    return fail(error, "the data area ends after " + byteCount(area->size()) + " of " +
                           byteCount(static_cast<std::uint64_t>(dataSize)) +
                           " and this product has no volume files: the setup is damaged or cut short");
  // Each volume file opens with a four-byte sequence word: volume 2 carries VolumeSequence itself,
  // volume 3 that value plus one, and so on.
  std::int32_t sequence = settings.VolumeSequence;
  for (int volume = 2; static_cast<std::int64_t>(area->size()) < dataSize; ++volume, ++sequence) {
    const std::string name = volumeFileName(settings.VolumeBaseName, volume);
    std::string content;
    if (!readWholeFile(utf8Path(hostPath(volumeFolder) / hostPath(name)), &content, error)) return false;
    std::int32_t word = 0;
    // The size is tested first so that memcpy has four bytes to read. Requiring more than four
    // also means each accepted volume adds at least one byte, so the loop makes progress.
    if (content.size() <= 4 || (std::memcpy(&word, content.data(), 4), word != sequence))
      return fail(error, name + ": not volume " + std::to_string(volume) + " of this setup (wrong sequence word)");
    const std::size_t missing = static_cast<std::size_t>(dataSize) - area->size();
    // Skips the sequence word and takes no more than is still missing, so extra bytes at a
    // volume's end are ignored.
    area->append(content, 4, std::min(missing, content.size() - 4));
  }
  // Checked over the joined bytes, so damage in the setup's part and in a volume both show up
  // here.
  if (ArchiveChecksum(*area) != header.DataChecksum)
    return fail(error, "the setup is damaged (error code 55): the data area does not match its checksum");
  return true;
}

int walkSetupFiles(const std::string& area, const ArchiveHeader& header, const Settings& settings,
                   const SetupFileVisitor& visit) {
  TargetFolders folders;
  folders.installDir = std::string(kRoleRoot) + "InstallDir";
  folders.sharedPath = std::string(kRoleRoot) + "SharedDir";
  folders.fontsFolder = std::string(kRoleRoot) + "FontDir";
  folders.systemFolder = std::string(kRoleRoot) + "SystemDir";
  // Based on the role folder set above, so installDir has to be filled in first.
  folders.dataFolder = JoinPath(folders.installDir, settings.UninstallSubdir);
  folders.expandFolderVariables = expandAsFolders;
  // The walk holds plain pointers to this context, the folders, the header's sizes and the area's
  // bytes; all of them must stay alive until walkFileRecords returns.
  Walk context{&visit};
  RecordWalk walk;
  walk.data = reinterpret_cast<const std::uint8_t*>(area.data());
  walk.size = static_cast<std::int32_t>(area.size());
  walk.fileSizes = &header.FileSizes;
  walk.testChecksums = settings.ProductFlags.word2Has(kWord2TestDataChecksums);
  walk.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  walk.folders = &folders;
  walk.context = &context;
  walk.onFile = onFile;
  return walkFileRecords(walk);
}

}  // namespace builder
