// `build PROJECT.toml [-o OUT.exe] [--stub PATH] [--jobs N] [-q]`: a setup
// (and its volume files) from a project file. Everything that can be
// checked without packing (the project, the stub, the output's folder and
// that no output replaces an input) is checked first.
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

#include "builder/build_progress.h"
#include "builder/commands.h"
#include "builder/file_io.h"
#include "builder/host_file_check.h"
#include "builder/host_files.h"
#include "builder/output_check.h"
#include "builder/project.h"
#include "builder/setup_build.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

struct BuildOptions {
  std::string project;
  std::string output;
  bool outputGiven = false;  // -o given, even as ""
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

// Every file the build reads, so that no output is written over one.
std::vector<ProjectInput> buildInputs(const Project& project, const std::string& projectPath,
                                      const std::string& stubPath) {
  std::vector<ProjectInput> inputs = project.inputs;
  inputs.push_back({projectPath, "the project file"});
  inputs.push_back({stubPath, "the installer stub"});
  return inputs;
}

int runBuild(const BuildOptions& o) {
  const bool terminal = !o.quiet && isatty(fileno(stderr));
  if (o.outputGiven && o.output.empty())
    return commandError("-o needs a file name, such as -o setup.exe");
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
  if (!readWholeFile(stubPath, &stub, &error))
    return commandError("the stub " + stubPath + " cannot be read: " + error + "; check --stub or VORLUNE_STUB");
  if (const std::string why = stubProblem(stubPath, stub); !why.empty()) return commandError(why);

  const fs::path output = o.outputGiven ? hostPath(o.output) : hostPath(o.project).parent_path() / "setup.exe";
  const std::vector<ProjectInput> inputs = buildInputs(project, o.project, stubPath);
  if (const std::string why = outputProblem(utf8Path(output), "the setup", inputs); !why.empty())
    return commandError(why);

  std::unique_ptr<TerminalProgress> progress;
  if (terminal) {
    std::vector<std::uint64_t> sizes;
    for (const ProjectFile& f : project.files) sizes.push_back(f.size);
    progress = std::make_unique<TerminalProgress>(stderr, sizes);
    project.data.progress = [&progress](std::uint64_t done, std::uint64_t total) { progress->packed(done, total); };
  }
  const auto step = [&progress](const std::string& line) {
    if (progress) progress->step(line);
  };
  step("reading " + std::to_string(project.files.size()) + " files");
  BuiltSetup built;
  const bool builtOk = buildSetup(project, stub, utf8Path(output.stem()), o.jobs, step, &built, &error);
  if (progress) progress->clear();
  if (!builtOk) return commandError(o.project + ": " + error);

  std::vector<std::pair<std::string, const std::string*>> outputs;
  // A volume named like the setup (volumes.base_name "x", -o x2.ZOR) would
  // be replaced by it.
  std::vector<ProjectInput> taken = inputs;
  taken.push_back({utf8Path(output), "the setup itself"});
  for (const BuiltVolume& v : built.volumes) {
    const std::string path = utf8Path(output.parent_path() / hostPath(v.name));
    if (const std::string why = outputProblem(path, "volume " + v.name, taken); !why.empty())
      return commandError(why);
    outputs.push_back({path, &v.bytes});
  }
  outputs.push_back({utf8Path(output), &built.setup});
  if (!writeOutputs(outputs, &error)) return commandError(error);
  if (terminal) {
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
  CLI::Option* output =
      cmd->add_option("-o,--output", options->output, "Setup to write (default: setup.exe beside the project)");
  cmd->add_option("--stub", options->stub,
                  "Installer stub (default: $VORLUNE_STUB, else vorlune-stub.exe beside the builder or in ../win)");
  cmd->add_option("--jobs", options->jobs, "Packing threads (default: one per core)")->check(CLI::Range(1, 1024));
  cmd->add_flag("-q,--quiet", options->quiet,
                "No progress line and no summary (both appear only when standard error is a terminal)");
  cmd->callback([options, status, output] {
    options->outputGiven = output->count() > 0;
    *status = runBuild(*options);
  });
}

}  // namespace builder
