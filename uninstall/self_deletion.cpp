// The self-deletion batch text and its start.
#include "uninstall/self_deletion.h"

#include "driver/options.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/window.h"
#include "sg_core/paths.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"
#include "uninstall/uninstaller.h"

std::string selfDeletionBatch(const std::string& executable, const std::string& installFolder,
                              const std::string& uninstallSubdir, const std::string& batchPath) {
  std::string text = ":Repeat\r\ndel \"" + executable + "\"\r\nif exist \"" + executable + "\" goto Repeat\r\n";
  if (!uninstallSubdir.empty()) text += "rd \"" + JoinPath(installFolder, uninstallSubdir) + "\"\r\n";
  text += "rd \"" + installFolder + "\"\r\n";
  text += "del \"" + batchPath + "\"\r\n";
  return text;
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
  if (!plat::createProcess("", "\"" + processor + "\" /c \"" + batchPath + "\"", "", plat::kSwMinimize, kCreateNewConsole,
                           &info))
    return 2;
  plat::closeHandle(info.thread);
  plat::closeHandle(info.process);
  return 0;
}
