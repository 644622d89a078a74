// Write access to the run's options, for the driver (and the tests that
// stand in for it). The layers below read them through run/options.h, so a
// file's includes tell whether it may change what the user asked for.
#pragma once

#include <string>

#include "platform/types.h"
#include "run/options.h"

extern CommandLineOptions commandLineOptions;

void setInstanceHandle(plat::ModuleHandle module);
void setOwnPath(const std::string& path);
