// What the build checks before it packs anything, so that a build that
// cannot end well fails at once and says what to do: the output is a file
// name in a folder that exists and can be written, and it is none of the
// files the build reads (the project, the stub, a payload or page file);
// the stub is an installer stub this builder can extend.
#pragma once

#include <string>
#include <vector>

#include "builder/project.h"

namespace builder {

// True when the two paths name the same file: the same device and inode
// for existing files (so links and other spellings are seen through), else
// the same absolute path once "." and ".." are resolved.
bool sameFile(const std::string& a, const std::string& b);

// "" when `output` (`what` names it in the message: "the setup", "volume
// setup2.ZOR") may be written; else why not and what to do. `inputs` are
// every file the build reads, the project file and the stub included.
std::string outputProblem(const std::string& output, const std::string& what,
                          const std::vector<ProjectInput>& inputs);

// "" when `stub` holds an installer stub that can carry a setup; else why
// not, naming `path`.
std::string stubProblem(const std::string& path, const std::string& stub);

}  // namespace builder
