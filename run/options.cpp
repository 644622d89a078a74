// Storage of the process-wide options.
#include "run/options.h"

CommandLineOptions commandLineOptions;

bool& automaticMode = commandLineOptions.automaticMode;
std::string& installDir = commandLineOptions.installDir;
std::string& productName = commandLineOptions.productName;
bool& uninstallRequested = commandLineOptions.uninstallRequested;
std::string& uninstallName = commandLineOptions.uninstallName;
std::string& runOnExit = commandLineOptions.runOnExit;
std::string& batchAddition1 = commandLineOptions.batchAddition1;
std::string& batchAddition2 = commandLineOptions.batchAddition2;
std::string& batchAddition3 = commandLineOptions.batchAddition3;

plat::ModuleHandle instanceHandle = 0;
std::string ownPath;
