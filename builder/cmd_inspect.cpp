// `inspect SETUP.exe [--json] [--extract DIR]`: the header, every settings
// field and every file record of a finished setup, read with the
// installer's own code.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "builder/ansi_text.h"
#include "builder/commands.h"
#include "builder/file_io.h"
#include "builder/host_files.h"
#include "builder/setup_extract.h"
#include "builder/setup_inspector.h"

namespace builder {

namespace {

struct InspectOptions {
  std::string setup;
  bool json = false;
  std::string extractTo;  // --extract DIR: also write the files there
};

int runInspect(const InspectOptions& o) {
  std::string bytes, error, out;
  if (!readWholeFile(o.setup, &bytes, &error)) return commandError(error);
  bool ok = inspectSetup(bytes, utf8Path(hostPath(o.setup).parent_path()), o.json, &out, &error);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  if (!ok) return commandError(o.setup + ": " + error);
  if (o.extractTo.empty()) return 0;
  ExtractionResult result;
  ok = extractSetup(o.setup, o.extractTo, &result, &error);
  // With --json stdout holds one JSON object; the listing goes to stderr.
  std::fwrite(result.listing.data(), 1, result.listing.size(), o.json ? stderr : stdout);
  std::fflush(stdout);
  for (const RefusedFile& r : result.refused)
    std::fprintf(stderr, "vorlune-build: not extracted: \"%s\" (target \"%s\"): %s\n", ansiToUtf8(r.name).c_str(),
                 ansiToUtf8(r.target).c_str(), r.reason.c_str());
  return ok ? 0 : commandError(o.setup + ": " + error);
}

}  // namespace

void registerInspectCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<InspectOptions>();
  CLI::App* cmd = app.add_subcommand(
      "inspect", "Show the archive header, the settings and every file of a setup (volumes are read beside it)");
  cmd->add_option("SETUP", options->setup, "Setup executable")->required();
  cmd->add_flag("--json", options->json, "Print one JSON object");
  cmd->add_option("--extract", options->extractTo,
                  "Also extract every file into DIR (volume files are read beside the setup); a file whose name "
                  "would leave DIR or reach a link inside it is named and skipped, and the command fails");
  cmd->callback([options, status] { *status = runInspect(*options); });
}

}  // namespace builder
