// The executable's own path, taken from the command line as Windows passed
// it, so that the archive locator reopens the file the user started.
#include "driver/command_line.h"
#include "platform/system.h"
#include "sg_core/paths.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The module file name is read into a 500-byte buffer; a name that does not
// fit would be cut, and a cut path names another file.
constexpr std::size_t kModuleNameBuffer = 500;

}  // namespace

std::string OwnPathFrom(const std::string& commandLine, const std::string& moduleFileName) {
  std::size_t start = 0;
  while (start < commandLine.size() && isBlank(commandLine[start])) ++start;
  std::string path;
  if (start == commandLine.size()) {
    if (moduleFileName.size() < kModuleNameBuffer) path = moduleFileName;
  } else if (commandLine[start] == '"') {
    QuotedSection(commandLine, start, path);
  } else {
    path = commandLine.substr(start, commandLine.find(' ', start) - start);
  }
  if (!IsBlankName(path)) AddExtensionIfNone(path, "EXE");
  return path;
}

std::string determineOwnPath() { return OwnPathFrom(plat::getCommandLine(), plat::getModuleFileName()); }
