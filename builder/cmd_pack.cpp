// `pack IN OUT` and `unpack IN OUT`: raw packed blocks, as the setup stores
// its settings and data chunks (unscrambled).
#include <map>
#include <string>

#include "archive/unpack.h"
#include "builder/commands.h"
#include "builder/encoder.h"
#include "builder/file_io.h"

namespace builder {

namespace {

// Filled by the option parser for both commands; runUnpack does not read `level`.
struct PackOptions {
  std::string input;
  std::string output;
  std::string level = "default";
};

// Each failure returns before the write, so OUT is touched only once the whole block has been
// packed in memory.
int runPack(const PackOptions& o) {
  PackLevel level;
  // Turns the name into the enum value that packBlock takes; `level` has no value until this
  // succeeds.
  if (!parsePackLevel(o.level, &level)) return commandError("unknown level " + o.level);
  std::string input, error;
  if (!readWholeFile(o.input, &input, &error)) return commandError(error);
  std::string packed;
  if (!packBlock(input, level, packed))
    return commandError(o.input + " is too large for one packed block (2 GiB at most)");
  if (!writeWholeFile(o.output, packed, &error)) return commandError(error);
  return 0;
}

int runUnpack(const PackOptions& o) {
  std::string block, error;
  if (!readWholeFile(o.input, &block, &error)) return commandError(error);
  // Unpacks in place: `block` holds the packed bytes before the call and the content to write
  // after it.
  if (!unpackBlock(&block)) return commandError(o.input + " is not a valid packed block");
  if (!writeWholeFile(o.output, block, &error)) return commandError(error);
  return 0;
}

}  // namespace

// The parser keeps references to the option fields and fills them after this function has
// returned. The callback's copy of the shared pointer keeps them alive until then, and `status`
// must stay valid as long.
void registerPackCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<PackOptions>();
  CLI::App* cmd = app.add_subcommand("pack", "Pack a file into one packed block");
  cmd->add_option("IN", options->input, "File to pack")->required();
  cmd->add_option("OUT", options->output, "Packed block to write")->required();
  cmd->add_option("--level", options->level, "fast, default or best")
      ->check(CLI::IsMember({"fast", "default", "best"}))
      ->capture_default_str();
  cmd->callback([options, status] { *status = runPack(*options); });
}

void registerUnpackCommand(CLI::App& app, int* status) {
  auto options = std::make_shared<PackOptions>();
  CLI::App* cmd = app.add_subcommand("unpack", "Unpack one packed block");
  cmd->add_option("IN", options->input, "Packed block")->required();
  cmd->add_option("OUT", options->output, "File to write")->required();
  // Runs during parsing, once IN and OUT are set.
  cmd->callback([options, status] { *status = runUnpack(*options); });
}

}  // namespace builder
