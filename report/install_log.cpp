// Writing Install.LOG at the end of an installation and showing it.
#include "report/install_log.h"

#include "archive/settings.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "report/ui_hooks.h"
#include "run/options.h"
#include "sg_core/datetime_now.h"
#include "sg_core/disk_file.h"
#include "sg_core/paths.h"

namespace {

constexpr int kWriteAttempts = 10;
constexpr std::uint32_t kRetryDelayMs = 100;
constexpr int kShowNormal = 1;          // SW_SHOWNORMAL
constexpr std::intptr_t kShellAccessDenied = 5;  // SE_ERR_ACCESSDENIED
constexpr std::uint32_t kNormalPriority = 0x20;  // NORMAL_PRIORITY_CLASS

void completionBox(const std::string& text, const std::string& caption) {
  plat::messageBox(reportOwner(), text, caption, plat::kMbOk | plat::kMbIconInformation);
}

}  // namespace

std::string installLogPath() {
  // Until the installation folder is settled there is no place for the log:
  // joined with an empty folder the name would land in the current folder.
  if (installDir.empty()) return std::string();
  return JoinPath(JoinPath(installDir, settings.UninstallSubdir), "Install.LOG");
}

bool appendToFile(const std::string& path, const std::string& text) {
  if (path.empty()) return false;
  for (int attempt = 1;; ++attempt) {
    DiskFile file;
    // Exclusive: a second installer appending at the same time waits in the
    // file layer instead of interleaving its lines with ours.
    if (file.Open(path, kModeOpenOrCreate | kModeAppend) != 0) return false;
    if (file.Write(text.data(), static_cast<std::int32_t>(text.size()))) return true;
    file.Close();
    if (attempt >= kWriteAttempts) return false;
    plat::sleep(kRetryDelayMs);
  }
}

void viewInstallLog() {
  std::string path = installLogPath();
  if (path.empty()) return;
  std::string folder = FolderPart(plat::getModuleFileName());
  std::intptr_t result = plat::shellExecute(reportOwner(), "", path, "", folder, kShowNormal);
  if (result == kShellAccessDenied) result = plat::shellExecute(reportOwner(), "runas", path, "", folder, kShowNormal);
  if (result > 32) return;
  plat::ProcessInfo process;
  if (plat::createProcess("", "notepad.exe \"" + path + "\"", "", -1, kNormalPriority, &process)) {
    plat::closeHandle(process.thread);
    plat::closeHandle(process.process);
  }
}

void writeInstallLog(bool reinstall, bool notifyUser, std::string problems) {
  const std::string path = installLogPath();
  const bool hadProblems = !problems.empty();
  const ProductFlags& flags = settings.ProductFlags;
  bool showLog = false;

  if (notifyUser) {
    if (hadProblems) {
      // Without a folder no log is written, so there is nothing to offer.
      if (!automaticMode && !path.empty()) showLog = reportQuestion(fillPattern(reportString(40), 's', path), reportString(41));
    } else {
      std::string caption = reportString(43);
      if (!automaticMode && !flags.word1Has(kWord1NoCompletionMessage)) {
        bool finishActions = !settings.FinishOpenTarget.empty() || !settings.FinishRunCommand.empty();
        if (finishActions && !flags.word1Has(kWord1RestartRequired) && reportRunSummaryPage)
          reportRunSummaryPage();
        else
          completionBox(reportString(42), caption);
      }
      problems += caption + "\r\n\r\n";
    }
  }
  if (!flags.word1Has(kWord1AlwaysWriteLog) && !hadProblems) return;

  LogHeader header;
  header.productName = productName;
  header.date = FormatNow("d-M-yy h:ii:ssap");
  header.uninstallSupport = flags.word1Has(kWord1UninstallSupport);
  header.reinstall = reinstall;
  header.installDir = installDir;
  header.productVersion = settings.DisplayVersion;
  if (!appendToFile(path, installLogSection(header, logText, problems))) showLog = false;
  if (showLog) viewInstallLog();
}
