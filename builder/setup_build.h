// Turning a project into a setup: the files' bytes, the data area, its
// split over volumes, the settings block and the stub copy that carries it
// all. Nothing here touches the output files; the caller writes the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "builder/project.h"

namespace builder {

struct BuiltVolume {
  std::string name;  // file name, to go beside the setup
  std::string bytes;
};

struct BuiltSetup {
  std::string setup;
  std::vector<BuiltVolume> volumes;
  std::size_t fileCount = 0;
  std::uint64_t inputBytes = 0;  // the files' bytes
  std::uint64_t dataBytes = 0;   // the data area, all volumes together
  std::size_t chunkCount = 0;
};

// Progress lines ("reading 12 files", ...), for a terminal.
using ProgressFn = std::function<void(const std::string&)>;

// `outputStem` names the volumes when the project gives no volume base
// name ("setup" for setup.exe). `jobs` overrides the project's thread
// count when positive. False with a message when anything is outside the
// format's limits or an input cannot be read.
bool buildSetup(const Project& project, const std::string& stub, const std::string& outputStem, int jobs,
                const ProgressFn& progress, BuiltSetup* out, std::string* error);

}  // namespace builder
