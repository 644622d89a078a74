// Taking the files out of a finished setup, with the installer's own
// reading code: the data area from the setup and the volume files beside
// it, its chunks and file records, and every check the installer makes.
#pragma once

#include <string>
#include <vector>

namespace builder {

// A file the extraction did not write, and why.
struct RefusedFile {
  std::string name;    // the record's FileName
  std::string target;  // its target as the extraction computed it
  std::string reason;
};

struct ExtractionResult {
  std::string listing;  // one line per written file: "<target>  <size> bytes"
  std::vector<RefusedFile> refused;
};

// Writes every file of the setup at `setupPath` below `folder`, at its
// target with the folders named after their roles: "InstallDir",
// "SharedDir", "FontDir", "SystemDir", a folder variable of a record's own
// folder as its name without the percent signs, and another drive as its
// letter. Volume files are read from the setup's folder.
//
// Nothing is ever written outside `folder`: a target that would leave it
// (extractionParts) or reach a symbolic link below it (writeFileBelow) is
// refused, and so is a file that cannot be written; each lands in
// `result->refused` and the files after it are still written, so one
// hostile name does not hide the rest of a setup. False with a message when
// any file was refused, or (with the installer's error number where it has
// one) when the setup, a volume or a record is damaged or missing; files
// written before stay.
bool extractSetup(const std::string& setupPath, const std::string& folder, ExtractionResult* result,
                  std::string* error);

}  // namespace builder
