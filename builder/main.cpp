// vorlune-build: writes setups and looks inside them.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "builder/commands.h"

namespace builder {

int commandError(const std::string& message) {
  std::fprintf(stderr, "vorlune-build: %s\n", message.c_str());
  return 1;
}

namespace {

// The exit statuses scripts can rely on. 1 is the builder's own; the others
// come from the command-line parser (CLI11's error numbers), which refuses a
// command line before any command runs.
struct ExitStatus {
  int code;
  const char* meaning;
};

const ExitStatus kExitStatuses[] = {
    {0, "done"},
    {1, "the command failed: the project, a file, the stub, an output or the setup (the message says which)"},
    {105, "an argument's value is not allowed (a PROJECT that does not exist, --jobs 0, --level fast2)"},
    {106, "a required argument is missing or not known (no command or an unknown one, no PROJECT; with no "
          "arguments at all the usage is printed)"},
    {109, "more arguments than the command takes"},
};

std::string exitStatusText() {
  std::string text = "Exit status:\n";
  char line[160];
  for (const ExitStatus& s : kExitStatuses) {
    std::snprintf(line, sizeof line, "  %-4d %s\n", s.code, s.meaning);
    text += line;
  }
  return text + "  Any other status from 100 to 127 is another mistake in the command line.";
}

}  // namespace

}  // namespace builder

int main(int argc, char** argv) {
  CLI::App app{"Vorlune Setup builder: writes setups and looks inside them"};
  app.set_version_flag("--version", "vorlune-build 1.0.0 (setup format 20.00)");
  app.name("vorlune-build");
  app.require_subcommand(1);
  app.footer(builder::exitStatusText());
  int status = 0;
  builder::registerBuildCommand(app, &status);
  builder::registerPackCommand(app, &status);
  builder::registerUnpackCommand(app, &status);
  builder::registerInspectCommand(app, &status);
  if (argc <= 1) {
    // Someone trying the program out: show what it does instead of one line
    // about a missing command.
    std::fputs(app.help().c_str(), stdout);
    return static_cast<int>(CLI::ExitCodes::RequiredError);
  }
  CLI11_PARSE(app, argc, argv);
  return status;
}
