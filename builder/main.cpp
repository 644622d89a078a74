// vorlune-build: writes setups and looks inside them.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "builder/commands.h"

namespace builder {

int commandError(const std::string& message) {
  std::fprintf(stderr, "vorlune-build: %s\n", message.c_str());
  return 1;
}

}  // namespace builder

int main(int argc, char** argv) {
  CLI::App app{"Vorlune Setup builder: writes setups and looks inside them"};
  app.set_version_flag("--version", "vorlune-build 1.0.0 (setup format 20.00)");
  app.require_subcommand(1);
  int status = 0;
  builder::registerBuildCommand(app, &status);
  builder::registerPackCommand(app, &status);
  builder::registerUnpackCommand(app, &status);
  builder::registerInspectCommand(app, &status);
  CLI11_PARSE(app, argc, argv);
  return status;
}
