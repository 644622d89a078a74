// The self-deletion batch text and its start.
#include "uninstall/self_deletion.h"

#include "actions/batch.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "run/options.h"
#include "sg_core/paths.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"
#include "uninstall/uninstaller.h"

namespace {

// A path as one argument of a batch line. The quotes keep & ^ ( ) and
// blanks literal; inside a batch file a single "%" would start a variable
// reference (a folder "C:\Tools 100%" would lose its percent sign and
// name another folder), so it is doubled. "!" needs nothing: the batch
// runs with delayed expansion switched off (see selfDeletionCommandLine).
// The processor reads the batch in the OEM code page: a folder "Müller"
// written in ANSI would name another folder, so the path is converted
// (or replaced by its short name) first.
std::string batchArgument(const std::string& path) { return "\"" + BatchLiteral(BatchNameText(path)) + "\""; }

}  // namespace

std::string selfDeletionBatch(const std::string& executable, const std::string& installFolder,
                              const std::string& uninstallSubdir, const std::string& batchPath) {
  const std::string program = batchArgument(executable);
  std::string text = ":Repeat\r\ndel " + program + "\r\nif exist " + program + " goto Repeat\r\n";
  if (!uninstallSubdir.empty()) text += "rd " + batchArgument(JoinPath(installFolder, uninstallSubdir)) + "\r\n";
  text += "rd " + batchArgument(installFolder) + "\r\n";
  text += "del " + batchArgument(batchPath) + "\r\n";
  return text;
}

std::string selfDeletionCommandLine(const std::string& processor, const std::string& batchPath) {
  // /v:off: delayed expansion may be switched on for every command processor
  // in the registry, and would then eat the "!" of a folder name. The outer
  // pair of quotes after /c is the one the processor strips, so a batch
  // path holding "&" or "(" stays one quoted name.
  return "\"" + processor + "\" /v:off /c \"\"" + batchPath + "\"\"";
}

int scheduleSelfDeletion() {
  // A new, uniquely named file in this user's temporary folder: a fixed
  // name in the drive root could be planted in advance by another user, and
  // the command processor would then run their commands with our rights.
  std::string batchPath = MakeTempFile("", "bat");
  if (batchPath.empty()) return 1;
  std::string text = selfDeletionBatch(plat::getModuleFileName(), installDir, settings.UninstallSubdir, batchPath);
  if (WriteWholeFile(batchPath, text) != kFileOk) return 1;
  std::string processor = plat::expandEnvironmentStrings("%comspec%");
  if (processor.empty() || processor == "%comspec%") processor = "cmd.exe";
  plat::ProcessInfo info;
  const std::uint32_t kCreateNewConsole = 0x10;
  if (!plat::createProcess("", selfDeletionCommandLine(processor, batchPath), "", plat::kSwMinimize, kCreateNewConsole,
                           &info))
    return 2;
  plat::closeHandle(info.thread);
  plat::closeHandle(info.process);
  return 0;
}
