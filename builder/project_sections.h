// The parts of the project reader, one per group of tables. Each reads its
// tables into the project and reports problems to the diagnostics; the
// result is false when anything was wrong.
#pragma once

#include <string>
#include <vector>

#include <toml++/toml.h>

#include "builder/project.h"
#include "builder/project_toml.h"

namespace builder {

struct ProjectContext {
  std::string baseDir;  // relative paths start here
  Diagnostics& diagnostics;
  std::vector<ProjectInput> inputs;  // every file named so far (readInput and the file sets)
  // Reads a file named by the project, relative to baseDir; reports a
  // missing file at `at`.
  bool readInput(const toml::node& at, const std::string& key, const std::string& path, std::string* bytes);
  std::string resolve(const std::string& path) const;
};

// [product], [folders], [flags], [system], [window], [pages], [batches],
// [uninstall] and the record lists.
void readSettingsTables(TableReader& top, ProjectContext& context, Project* project);
// [languages].
void readLanguages(TableReader& top, ProjectContext& context, Project* project);
// [[files]].
void readFileSets(TableReader& top, ProjectContext& context, Project* project);

}  // namespace builder
