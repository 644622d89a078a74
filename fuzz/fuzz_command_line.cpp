// libFuzzer target: the command line, cut into atoms and parsed into the
// options, and the own-path rule over the same text. Every atom taken must
// shorten the rest of the line, so no line makes the parser loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);

  std::string remaining = line;
  while (!remaining.empty()) {
    const std::size_t before = remaining.size();
    const std::string atom = nextAtom(remaining);
    if (atom.size() > before + 1) __builtin_trap();  // + the closing quote a section lacked
    if (remaining.size() >= before) __builtin_trap();
  }

  CommandLineOptions options;
  const ParseOutcome outcome = parseAtoms(CommandLineTail(line), options);
  if (!outcome.ok) UsageText(outcome.message, "setup.exe");
  OwnPathFrom(line, "C:\\Setup\\setup.exe");
  std::string content;
  for (std::size_t at = line.find('"'); at != std::string::npos && at < line.size(); at = line.find('"', at + 1)) {
    content.clear();
    if (QuotedSection(line, at, content) > line.size()) __builtin_trap();
  }
  return 0;
}
