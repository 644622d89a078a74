// Hits an internal fault on purpose, the way an installation would: with
// the installation's fault reports in place (what start-up sets up) and the
// stub's routing of the standard library's faults linked in, it reads past
// the end of a three-element array.
//   library_fault <folder> <kind> <index>
// folder: the installation folder ("-" for none yet); kind: "library" for
// std::vector::at, "checked" for the core library's itemAt. The report must
// show the fatal box, leave its section in <folder>\Install.LOG and end the
// process with exit code 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/settings.h"
#include "report/crash_report.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/checked_index.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: library_fault <folder> <library|checked> <index>\n");
    return 2;
  }
  const std::string folder = argv[1];
  installDir = folder == "-" ? std::string() : folder;
  productName = "Fault Test";
  settings.ProductFlags.setWord1(kWord1UninstallSupport, true);
  logText = "library_fault started\r\n";
  reportInstallationFaults();

  std::vector<int> values(3, 7);
  const int index = std::atoi(argv[3]);
  std::printf("faulting now\n");
  std::fflush(stdout);
  const std::string kind = argv[2];
  int value = kind == "library" ? values.at(static_cast<std::size_t>(index)) : itemAt(values, index);
  std::printf("no fault: %d\n", value);
  return 0;
}
