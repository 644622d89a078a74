// The process-wide options of one run, set by the driver from the command
// line (run/set_options.h) and read by every layer below it.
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

// Read access for every layer. The driver alone sets these: it parses the
// command line into commandLineOptions and fixes the module's identity at
// start-up, through run/set_options.h.
extern const bool& uninstallRequested;
extern const std::string& runOnExit;
extern const std::string& batchAddition1;
extern const std::string& batchAddition2;
extern const std::string& batchAddition3;
// The program's instance handle (its module base), for dialog templates and
// resources.
extern const plat::ModuleHandle& instanceHandle;
// The executable's path as used to reopen it (install mode only).
extern const std::string& ownPath;

// The values the run refines after the command line, under their own names:
// the settings fill the product name and the uninstall key and may switch
// automatic mode on, the folder step chooses the installation folder (and
// leaves automatic mode for a refusal the user must see), and the
// uninstaller takes name and folder from the uninstall record.
extern bool& automaticMode;
extern std::string& installDir;
extern std::string& productName;
extern std::string& uninstallName;
