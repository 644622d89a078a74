/*
 * Connects the settings reader to the running system. loadSettings gives readSettings the
 * command-line values to complete and an environment object through which it calls back for
 * windows, folders and redirection. That object forwards to the settingsServices entries, so these
 * must be set before loadSettings runs.
 */
#include "archive/settings_load.h"

#include "archive/settings_reader.h"
#include "platform/system.h"
#include "report/errors.h"
#include "run/options.h"
#include "sg_core/folders.h"

SettingsServices settingsServices;
bool fsRedirectionDisabled = false;
std::uintptr_t fsRedirectionCookie = 0;

namespace {

const char kX86[] = " (x86)";
// sizeof counts the terminating zero; without it the length is 6.
constexpr std::size_t kX86Length = sizeof(kX86) - 1;

class SystemSettingsEnvironment final : public SettingsEnvironment {
 public:
  void createBackgroundWindow(const Settings& s) override {
    if (settingsServices.createBackgroundWindow) settingsServices.createBackgroundWindow(s);
  }
  bool disableFsRedirection() override {
    // Both the outcome and the cookie go into globals, because the environment object lives only
    // as long as loadSettings.
    fsRedirectionDisabled = plat::disableWow64FsRedirection(&fsRedirectionCookie);
    return fsRedirectionDisabled;
  }
  std::string sharedFolderBase(bool target64) override {
    std::string folder = settingsServices.commonFilesFolder ? settingsServices.commonFilesFolder() : "";
    // The lookup gives the 32-bit folder, so the 64-bit one is derived from its text.
    return target64 ? commonFilesFor64Bit(folder) : folder;
  }
  std::string installFolderBase(bool target64) override {
    std::string folder = settingsServices.programFilesFolder ? settingsServices.programFilesFolder() : "";
    return target64 ? programFilesFor64Bit(folder) : folder;
  }
  std::string windowsFolder() override { return WindowsFolder(); }
  std::string expandFolderVariables(const std::string& text) override {
    return settingsServices.expandFolderVariables ? settingsServices.expandFolderVariables(text) : text;
  }
  std::string resolveRelative(const std::string& path, const std::string& base) override {
    return settingsServices.resolveRelative ? settingsServices.resolveRelative(path, base) : path;
  }
};

}  // namespace

std::string commonFilesFor64Bit(const std::string& folder) {
  std::string out = folder;
  // The suffix sits in the middle of this path: "C:\Program Files (x86)\Common Files" becomes
  // "C:\Program Files\Common Files". A path without it comes back unchanged.
  std::size_t at = out.find(kX86);
  if (at != std::string::npos) out.erase(at, kX86Length);
  return out;
}

std::string programFilesFor64Bit(const std::string& folder) {
  // The length test comes first because the unsigned subtraction would wrap for a shorter path.
  // "C:\Program Files (x86)" has 22 characters, of which the first 16 are kept.
  if (folder.size() >= kX86Length && folder.compare(folder.size() - kX86Length, kX86Length, kX86) == 0)
    return folder.substr(0, folder.size() - kX86Length);
  return folder;
}

void loadSettings(SettingsStream* stream, std::uint32_t settingsCheck, std::int64_t ownFileSize) {
  SystemSettingsEnvironment environment;
  SettingsReadContext context;
  context.settingsCheck = settingsCheck;
  context.ownFileSize = ownFileSize;
  // These point at the globals themselves, so what the reader completes is visible to the rest of
  // the run.
  context.productName = &productName;
  context.uninstallName = &uninstallName;
  context.automaticMode = &automaticMode;
  context.environment = &environment;
  if (int error = readSettings(stream, context, &settings)) reportCorrupt(error);
}
