// The process-wide options of one run, set from the command line.
//
// The installer's own name in messages, setupCaption, is the constant of
// report/errors.h: it holds "Vorlune Setup" before any code runs.
#pragma once

#include <string>

#include "platform/types.h"

struct CommandLineOptions {
  bool automaticMode = false;       // /a (the settings may switch it on too)
  std::string installDir;           // /d:"dir"
  std::string productName;          // /n:"name"
  bool uninstallRequested = false;  // /u
  std::string uninstallName;        // /u:"name"; in install mode the settings' UninstallKey
  std::string runOnExit;            // /r:"program"
  std::string batchAddition1;       // /b1:"commands": end of the pre-installation batch
  std::string batchAddition2;       // /b2:"commands": end of the post-installation batch
  std::string batchAddition3;       // /b3:"commands": end of the installation-exit batch
};

extern CommandLineOptions commandLineOptions;

// The fields of commandLineOptions under their own names, as the rest of the
// program reads and (for the settings-derived ones) writes them.
extern bool& automaticMode;
extern std::string& installDir;
extern std::string& productName;
extern bool& uninstallRequested;
extern std::string& uninstallName;
extern std::string& runOnExit;
extern std::string& batchAddition1;
extern std::string& batchAddition2;
extern std::string& batchAddition3;

// The program's instance handle (its module base), for dialog templates and
// resources.
extern plat::ModuleHandle instanceHandle;
// The executable's path as used to reopen it (install mode only).
extern std::string ownPath;
