#include "builder/output_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "builder/pe_writer.h"

namespace builder {

namespace fs = std::filesystem;

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // Some file systems (and C libraries) give no inode numbers; their zero
  // would make every pair of files the same.
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_ino != 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(fs::absolute(a), ea), pb = fs::weakly_canonical(fs::absolute(b), eb);
  return !ea && !eb && pa == pb;
}

std::string outputProblem(const std::string& output, const std::string& what,
                          const std::vector<ProjectInput>& inputs) {
  if (output.empty()) return "no file name for " + what + "; give -o with a file name such as setup.exe";
  const fs::path path(output);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return "cannot write " + what + " to " + output + ": it is a folder; give a file name, such as " +
           (path / "setup.exe").string();
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    return "cannot write " + what + " to " + output + ": the folder " + folder.string() +
           " does not exist; create it first or choose another -o";
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "cannot write " + what + " to " + output + ": the folder " + folder.string() +
           " is not writable; choose another -o";
  for (const ProjectInput& in : inputs)
    if (sameFile(output, in.path))
      return "refusing to write " + what + " to " + output + ": that is " +
             (in.role.empty() ? std::string("an input of the build") : in.role) + " (" + in.path +
             "); choose another -o";
  return "";
}

std::string stubProblem(const std::string& path, const std::string& stub) {
  std::string probe, why;
  SetupSectionPlacement placement;
  if (addSetupSection(stub, std::string(16, '\0'), &probe, &placement, &why)) return "";
  return "the stub " + path + " cannot carry a setup: " + why +
         "; give --stub the vorlune-stub.exe of this version (not a finished setup)";
}

}  // namespace builder
