// The usage message shown for a bad command line.
#include <cstdio>

#include "driver/command_line.h"
#include "report/errors.h"
#include "run/set_options.h"
#include "sg_core/folders.h"

const char kUsageFormat[] =
    "%s\r\n"
    "\r\n"
    "Usage:\r\n"
    "%s [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] [/d:\"dir\"] [/n:\"name\"] [/u:\"name\"] "
    "[/r:\"program\"]\r\n"
    "\r\n"
    "/a                  \tAutomatic mode.\r\n"
    "/d:\"dir\"        \tOverride installation directory.\r\n"
    "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
    "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
    "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
    "/n:\"name\"\tOverride product name.\r\n"
    "/u:\"name\"\tUninstall product by name.\r\n"
    "/r:\"program\"\tRun the specified program after a successful installation.";

std::string UsageText(const std::string& message, const std::string& executableName) {
  std::string text(sizeof kUsageFormat + message.size() + executableName.size(), '\0');
  int n = std::snprintf(&text[0], text.size(), kUsageFormat, message.c_str(), executableName.c_str());
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

void showUsage(const std::string& message) { fatalf(kUsageFormat, message.c_str(), ExecutableName().c_str()); }

void parseCommandLine(const std::string& tail) {
  ParseOutcome outcome = parseAtoms(tail, commandLineOptions);
  if (!outcome.ok) showUsage(outcome.message);
}
