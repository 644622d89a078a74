// Taking the files out of a finished setup, with the installer's own
// reading code: the data area from the setup and the volume files beside
// it, its chunks and file records, and every check the installer makes.
#pragma once

#include <string>

namespace builder {

// Writes every file of the setup at `setupPath` below `folder`, at its
// target with the folders named after their roles: "InstallDir",
// "SharedDir", "FontDir", "SystemDir", a folder variable of a record's own
// folder as its name without the percent signs, and another drive as its
// letter. Volume files are read from the setup's folder. Appends one line
// per file to `listing` ("<target>  <size> bytes"). False with a message
// (the installer's error number where it has one) when the setup, a volume
// or a record is damaged or missing; files written before stay.
bool extractSetup(const std::string& setupPath, const std::string& folder, std::string* listing,
                  std::string* error);

}  // namespace builder
