#include "builder/output_check.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>

#include "builder/host_files.h"
#include "builder/pe_writer.h"

namespace builder {

namespace fs = std::filesystem;

namespace {

// Whether the builder may create files in a folder.
bool folderWritable(const fs::path& folder) {
#ifdef _WIN32
  return ::_waccess(folder.c_str(), 2) == 0;
#else
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  const fs::path ha = hostPath(a), hb = hostPath(b);
  // Two existing names: the system says whether they are one file (device
  // and inode, or the volume's file index), whatever the spelling or links.
  std::error_code ec;
  const bool same = fs::equivalent(ha, hb, ec);
  if (!ec) return same;
  // A name that does not exist yet can still be the other one spelled
  // differently.
  std::error_code ea, eb;
  const fs::path pa = fs::weakly_canonical(fs::absolute(ha), ea), pb = fs::weakly_canonical(fs::absolute(hb), eb);
  return !ea && !eb && pa == pb;
}

std::string outputProblem(const std::string& output, const std::string& what,
                          const std::vector<ProjectInput>& inputs) {
  if (output.empty()) return "no file name for " + what + "; give -o with a file name such as setup.exe";
  const fs::path path = hostPath(output);
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return "cannot write " + what + " to " + output + ": it is a folder; give a file name, such as " +
           utf8Path(path / "setup.exe");
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec))
    return "cannot write " + what + " to " + output + ": the folder " + utf8Path(folder) +
           " does not exist; create it first or choose another -o";
  if (!folderWritable(folder))
    return "cannot write " + what + " to " + output + ": the folder " + utf8Path(folder) +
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
  if (addSetupSection(stub, {std::string(16, '\0')}, &probe, &placement, &why)) return "";
  return "the stub " + path + " cannot carry a setup: " + why +
         "; give --stub the vorlune-stub.exe of this version (not a finished setup)";
}

}  // namespace builder
