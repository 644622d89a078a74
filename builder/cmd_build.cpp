// `build PROJECT.toml [-o OUT.exe] [--stub PATH] [--jobs N] [--quiet]`:
// a setup (and its volume files) from a project file.
//
// The installer stub is, in this order: --stub, the environment variable
// VORLUNE_STUB, vorlune-stub.exe beside the builder, and ../win/vorlune-stub.exe
// from the builder's folder (the layout of a build tree).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "builder/commands.h"
#include "builder/file_io.h"
#include "builder/host_file_check.h"
#include "builder/host_files.h"
#include "builder/project.h"
#include "builder/setup_build.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

struct BuildOptions {
  std::string project;
  std::string output;
  std::string stub;
  int jobs = 0;
  bool quiet = false;
};

std::string findStub(const std::string& given, std::string* tried) {
  std::vector<std::string> candidates;
  if (!given.empty()) return given;
  if (const char* env = std::getenv("VORLUNE_STUB"); env && *env) return env;
  std::error_code ec;
  const fs::path self = ownExecutable();
  if (!self.empty()) {
    candidates.push_back(utf8Path(self.parent_path() / "vorlune-stub.exe"));
    candidates.push_back(utf8Path((self.parent_path() / ".." / "win" / "vorlune-stub.exe").lexically_normal()));
  }
  for (const std::string& c : candidates) {
    *tried += "\n  " + c;
    if (fs::is_regular_file(hostPath(c), ec)) return c;
  }
  return "";
}

// Writes every file under a temporary name first and renames them only
// when all are written, so a failed build leaves no partial setup.
bool writeOutputs(const std::vector<std::pair<std::string, const std::string*>>& outputs, std::string* error) {
  const std::string suffix = ".part" + std::to_string(getpid());
  std::vector<std::string> written;
  bool ok = true;
  for (const auto& [path, bytes] : outputs) {
    if (!writeWholeFile(path + suffix, *bytes, error)) {
      ok = false;
      break;
    }
    written.push_back(path);
  }
  std::error_code ec;
  for (const std::string& path : written) {
    if (ok) {
      fs::rename(hostPath(path + suffix), hostPath(path), ec);
      if (ec) {
        *error = "cannot rename " + path + suffix + " to " + path + ": " + ec.message();
        ok = false;
      }
    }
    if (!ok) fs::remove(hostPath(path + suffix), ec);
  }
  return ok;
}

int runBuild(const BuildOptions& o) {
  const bool show = !o.quiet && isatty(fileno(stderr));
  const auto progress = [show](const std::string& line) {
    if (show) std::fprintf(stderr, "vorlune-build: %s\n", line.c_str());
  };
  Project project;
  std::string error;
  if (!readProject(o.project, &project, &error)) {
    std::fputs(error.c_str(), stderr);
    return 1;
  }
  std::string tried;
  const std::string stubPath = findStub(o.stub, &tried);
  if (stubPath.empty())
    return commandError("no installer stub found; give --stub or set VORLUNE_STUB (looked for:" + tried + ")");
  std::string stub;
  if (!readWholeFile(stubPath, &stub, &error)) return commandError("stub: " + error);

  const fs::path output = o.output.empty() ? hostPath(o.project).parent_path() / "setup.exe" : hostPath(o.output);
  BuiltSetup built;
  if (!buildSetup(project, stub, utf8Path(output.stem()), o.jobs, progress, &built, &error))
    return commandError(o.project + ": " + error);

  std::vector<std::pair<std::string, const std::string*>> outputs;
  for (const BuiltVolume& v : built.volumes) outputs.push_back({utf8Path(output.parent_path() / hostPath(v.name)), &v.bytes});
  outputs.push_back({utf8Path(output), &built.setup});
  if (!writeOutputs(outputs, &error)) return commandError(error);
  if (show) {
    const double ratio = built.inputBytes ? static_cast<double>(built.dataBytes) / built.inputBytes : 0.0;
    std::fprintf(stderr, "vorlune-build: wrote %s: %zu files, %llu bytes -> %llu bytes (%.1f%%), %zu chunks, %zu volume(s)\n",
                 utf8Path(output).c_str(), built.fileCount, static_cast<unsigned long long>(built.inputBytes),
                 static_cast<unsigned long long>(built.dataBytes), ratio * 100.0, built.chunkCount,
                 built.volumes.size() + 1);
  }
  return 0;
}

}  // namespace

void registerBuildCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App* cmd = app.add_subcommand("build", "Build a setup from a project file");
  cmd->add_option("PROJECT", options->project, "Project file (TOML)")->required()->check(existingHostFile());
  cmd->add_option("-o,--output", options->output, "Setup to write (default: setup.exe beside the project)");
  cmd->add_option("--stub", options->stub,
                  "Installer stub (default: $VORLUNE_STUB, else vorlune-stub.exe beside the builder or in ../win)");
  cmd->add_option("--jobs", options->jobs, "Packing threads (default: one per core)")->check(CLI::Range(1, 1024));
  cmd->add_flag("--quiet", options->quiet, "No progress lines");
  cmd->callback([options, status] { *status = runBuild(*options); });
}

}  // namespace builder
