// placeholder until the process runner lands
#include "actions/processes.h"

#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"

// The result tells only whether the program started, never its exit code. Both handles are closed
// at once, which leaves the program running.
std::uint32_t RunProcess(const std::string& commandLine, std::uint32_t, const std::string& folder) {
  plat::ProcessInfo info;
  if (!plat::createProcess("", commandLine, folder, -1, 0x20, &info)) return kRunNotStarted;
  plat::closeHandle(info.thread);
  plat::closeHandle(info.process);
  return kRunStartedNoWait;
}
bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               const std::string& verb, int show) {
  // Shell answers up to 32 are error codes, so 33 is the lowest success.
  return plat::shellExecute(0, verb, file, parameters, folder, show) > 32;
}
void GrantFolderRights(const std::string&) {}
