// The usage message shown for a bad command line.
#include <cstdio>
#include <cstring>

#include "archive/locate.h"
#include "driver/command_line.h"
#include "run/end_process.h"
#include "platform/system.h"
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

const char kUninstallUsageFormat[] =
    "%s\r\n"
    "\r\n"
    "Usage:\r\n"
    "%s [/a] /u:\"name\"\r\n"
    "\r\n"
    "/a                  \tAutomatic mode.\r\n"
    "/u:\"name\"\tUninstall product by name.";

std::string UsageText(const std::string& message, const std::string& executableName, bool uninstall) {
  const char* format = uninstall ? kUninstallUsageFormat : kUsageFormat;
  std::string text(std::strlen(format) + message.size() + executableName.size() + 1, '\0');
  int n = std::snprintf(&text[0], text.size(), format, message.c_str(), executableName.c_str());
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

void reportUsage(const std::string& message, bool uninstall, bool automatic) {
  const std::string text = UsageText(message, ExecutableName(), uninstall);
  if (!automatic) fatal(text);
  plat::writeStandardError(text + "\r\n");
  endProcess();
}

namespace {

// The uninstaller's text for an uninstallation, and for a program that has
// no archive: it can do nothing else.
bool forUninstaller(bool requested) { return requested || ModuleLacksArchive(); }

}  // namespace

void showUsage(const std::string& message) {
  reportUsage(message, forUninstaller(uninstallRequested), automaticMode);
}

void parseCommandLine(const std::string& tail) {
  ParseOutcome outcome = parseAtoms(tail, commandLineOptions);
  if (outcome.ok) return;
  // Parsing stopped at the bad atom: the atoms behind it still say which
  // program was meant and whether anybody is watching.
  const RequestedModes modes = requestedModes(tail);
  reportUsage(outcome.message, forUninstaller(uninstallRequested || modes.uninstall), automaticMode || modes.automatic);
}
