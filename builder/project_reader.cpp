#include <filesystem>

#include "archive/flags.h"
#include "builder/ansi_text.h"
#include "builder/file_io.h"
#include "builder/host_files.h"
#include "builder/project.h"
#include "builder/project_sections.h"
#include "builder/settings_writer.h"

namespace builder {

namespace {

// What a project gets unless it says otherwise: packed, checked data, a
// progress window, a folder page, a rollback of a cancelled or failed
// installation, the usual setup a vendor expects, and a background that
// looks chosen: the night blue of the page picture's sky, darkening
// downwards, where zeros would paint the screen black.
void applyDefaults(Project* project) {
  ProductFlags& f = project->settings.ProductFlags;
  f.setWord1(kWord1PackedData, true);
  f.setWord1(kWord1ShowFolderPage, true);
  f.setWord2(kWord2TestDataChecksums, true);
  f.setWord2(kWord2ShowProgressWindow, true);
  f.setWord2(kWord2RollBack, true);
  project->settings.VolumeSequence = 1;
  project->settings.TopColor = kDefaultTopColor;
  project->settings.BottomColor = kDefaultBottomColor;
}

}  // namespace

std::string ProjectContext::resolve(const std::string& path) const {
  const std::filesystem::path p = hostPath(path);
  return utf8Path((p.is_absolute() ? p : hostPath(baseDir) / p).lexically_normal());
}

bool ProjectContext::readInput(const toml::node& at, const std::string& key, const std::string& path,
                               std::string* bytes) {
  std::string error;
  // The name came through the project's texts, which are code page 1252 by
  // now; the file system names files in UTF-8.
  const std::string onDisk = resolve(ansiToUtf8(path));
  inputs.push_back({onDisk, "the file named by " + key});
  if (readWholeFile(onDisk, bytes, &error)) return true;
  diagnostics.at(at.source(), key + ": " + error);
  return false;
}

bool readProjectText(const std::string& text, const std::string& sourceName, const std::string& baseDir,
                     Project* project, std::string* error) {
  Diagnostics diagnostics(sourceName);
  toml::table root;
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    diagnostics.at(e.source(), std::string(e.description()));
    *error = diagnostics.text();
    return false;
  }
  Project result;
  applyDefaults(&result);
  ProjectContext context{baseDir.empty() ? std::string(".") : baseDir, diagnostics, {}};
  TableReader top(root, "", diagnostics);
  readSettingsTables(top, context, &result);
  readLanguages(top, context, &result);
  readFileSets(top, context, &result);
  top.finish();
  result.inputs = std::move(context.inputs);
  if (!root["product"]["name"]) diagnostics.general("product.name is required");
  result.data.packed = result.settings.ProductFlags.word1Has(kWord1PackedData);

  if (diagnostics.ok()) {
    // The settings writer knows every limit of the block; ask it now, so
    // that a project that cannot become a setup fails before any packing.
    Settings probe = result.settings;
    if (probe.VolumeBaseName.empty()) probe.VolumeBaseName = "setup";
    std::string block, why;
    if (!writeSettings(probe, &block, &why)) diagnostics.general("settings: " + why);
  }
  if (!diagnostics.ok()) {
    *error = diagnostics.text();
    return false;
  }
  *project = std::move(result);
  return true;
}

bool readProject(const std::string& path, Project* project, std::string* error) {
  std::string text;
  if (!readWholeFile(path, &text, error)) return false;
  const std::string base = utf8Path(hostPath(path).parent_path());
  return readProjectText(text, path, base, project, error);
}

}  // namespace builder
