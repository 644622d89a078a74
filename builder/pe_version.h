// The version text of a program file, from its version resource
// (VS_VERSIONINFO), for the version checks the installer makes on system
// files when the project does not state a version.
#pragma once

#include <string>

namespace builder {

// The "FileVersion" string of the first string table that has one; when no
// table has it, the fixed file version as "a.b.c.d". False when `image` is
// no PE file or carries no version resource (the caller then stores no
// version, which the installer treats as "unknown").
bool readFileVersion(const std::string& image, std::string* version);

}  // namespace builder
