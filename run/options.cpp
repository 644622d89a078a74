// Storage of the process-wide options.
#include "run/options.h"

#include "run/set_options.h"

// Binds the names other layers use to the fields of one structure and to two private variables. No
// value is copied, so a write to the structure or through the setters shows at once under the
// matching name.
CommandLineOptions commandLineOptions;

namespace {

plat::ModuleHandle moduleInstance = 0;
std::string moduleOwnPath;

}  // namespace

const bool& uninstallRequested = commandLineOptions.uninstallRequested;
const std::string& runOnExit = commandLineOptions.runOnExit;
const std::string& batchAddition1 = commandLineOptions.batchAddition1;
const std::string& batchAddition2 = commandLineOptions.batchAddition2;
const std::string& batchAddition3 = commandLineOptions.batchAddition3;
const plat::ModuleHandle& instanceHandle = moduleInstance;
const std::string& ownPath = moduleOwnPath;

// Assigning through these four overwrites the parsed value in the structure itself; the earlier
// value is not kept.
bool& automaticMode = commandLineOptions.automaticMode;
std::string& installDir = commandLineOptions.installDir;
std::string& productName = commandLineOptions.productName;
std::string& uninstallName = commandLineOptions.uninstallName;

void setInstanceHandle(plat::ModuleHandle module) { moduleInstance = module; }
void setOwnPath(const std::string& path) { moduleOwnPath = path; }
