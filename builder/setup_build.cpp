#include "builder/setup_build.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "archive/flags.h"
#include "builder/archive_writer.h"
#include "builder/host_files.h"
#include "builder/settings_writer.h"

namespace builder {

namespace {

// The error_code overload turns a missing file into a message instead of an exception; `size` is
// set only on success.
bool fileSize(const std::string& path, std::uint64_t* size, std::string* error) {
  std::error_code failure;
  const std::uintmax_t n = std::filesystem::file_size(hostPath(path), failure);
  if (failure) {
    *error = "cannot open " + path + ": " + failure.message();
    return false;
  }
  *size = n;
  return true;
}

// One MB is 1024 * 1024 bytes here, so 1572864 gives "1.5 MB".
std::string megabytes(std::uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return buf;
}

}  // namespace

bool buildSetup(const Project& project, const std::string& stub, const std::string& outputStem, int jobs,
                const ProgressFn& progress, BuiltSetup* out, std::string* error) {
  const auto say = [&](const std::string& line) {
    if (progress) progress(line);
  };
  Settings settings = project.settings;
  if (!project.volumeBaseNameGiven || settings.VolumeBaseName.empty()) settings.VolumeBaseName = outputStem;

  // The files are read while the data area is packed, a chunk at a time;
  // here only their sizes are taken, which lays out the records.
  std::vector<InputFile> files;
  files.reserve(project.files.size());
  std::uint64_t inputBytes = 0;
  for (const ProjectFile& f : project.files) {
    InputFile in;
    static_cast<FileRecordFields&>(in) = f.fields;
    in.path = f.sourcePath;
    if (!fileSize(in.path, &in.size, error)) return false;
    inputBytes += in.size;
    files.push_back(std::move(in));
  }
  say("packing " + std::to_string(files.size()) + " files, " + megabytes(inputBytes));

  DataAreaOptions options = project.data;
  options.packed = settings.ProductFlags.word1Has(kWord1PackedData);
  if (jobs > 0) options.jobs = jobs;
  DataArea area;
  if (!buildDataArea(files, options, &area, error)) return false;
  files.clear();
  say("data area: " + std::to_string(area.chunkCount) + " chunks, " + megabytes(area.bytes.size()));

  VolumeSplit split;
  const std::uint64_t dataBytes = area.bytes.size();
  if (!splitDataArea(std::move(area.bytes), project.setupMaxSize, project.volumeMaxSize, settings.VolumeSequence,
                     &split, error))
    return false;
  if (!split.volumes.empty() && settings.ReadDataFromFile) {
    // Reading from the file takes every byte behind the archive, which then
    // includes the section's padding: the volumes would not line up.
    *error = "system.read_data_from_file cannot be combined with volumes";
    return false;
  }

  ArchiveInput input;
  if (!writeSettings(settings, &input.settingsBlock, error)) {
    *error = "settings: " + *error;
    return false;
  }
  input.fileSizes = area.fileSizes;
  input.dataArea = std::move(split.inSetup);
  input.dataSize = static_cast<std::int64_t>(dataBytes);
  input.hasDataChecksum = true;
  input.dataChecksum = area.checksum;
  ArchiveSummary summary;
  if (!writeSetup(stub, input, &out->setup, &summary, error)) return false;

  out->volumes.clear();
  for (std::size_t i = 0; i < split.volumes.size(); ++i)
    out->volumes.push_back(
        {volumeFileName(settings.VolumeBaseName, static_cast<int>(i) + 2), std::move(split.volumes[i])});
  out->fileCount = project.files.size();
  out->inputBytes = inputBytes;
  out->dataBytes = dataBytes;
  out->chunkCount = area.chunkCount;
  return true;
}

}  // namespace builder
