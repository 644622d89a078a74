// A complete installation and uninstallation of a real setup on the fake
// machine: the setup is built in memory by the builder, put on the fake
// disk as the running program (file and mapped image), and run through the
// stub's own entry with the real phases.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/associations.h"
#include "actions/firewall.h"
#include "actions/fonts.h"
#include "actions/install_file.h"
#include "actions/pending_operations.h"
#include "actions/shared_files.h"
#include "actions/shortcuts.h"
#include "archive/archive_state.h"
#include "archive/data_area.h"
#include "archive/settings.h"
#include "archive/settings_load.h"
#include "builder/project.h"
#include "builder/setup_build.h"
#include "driver/phases.h"
#include "driver/startup.h"
#include "encoder_test_stub.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "run/install_state.h"
#include "run/set_options.h"
#include "ui/background_window.h"
#include "ui/language_string.h"
#include "ui/pages.h"
#include "ui/progress.h"
#include "uninstall/entries.h"
#include "uninstall/uninstaller.h"

namespace full_installation {

// The running program's image as the loader maps it: the headers, then
// every section's raw bytes at its virtual address.
inline std::string mappedImage(const std::string& file) {
  auto u32 = [&file](std::size_t at) { return test_stub::get(file, at, 4); };
  auto u16 = [&file](std::size_t at) { return test_stub::get(file, at, 2); };
  const std::size_t pe = u32(0x3C);
  const std::size_t sections = u16(pe + 6);
  const std::size_t table = pe + 24 + u16(pe + 20);
  const std::size_t headers = u32(pe + 24 + 60);
  std::string image = file.substr(0, headers);
  for (std::size_t i = 0; i < sections; ++i) {
    const std::size_t entry = table + 40 * i;
    const std::size_t virtualSize = u32(entry + 8), address = u32(entry + 12);
    const std::size_t rawSize = u32(entry + 16), rawOffset = u32(entry + 20);
    const std::size_t size = std::max(virtualSize, rawSize);
    if (image.size() < address + size) image.resize(address + size, '\0');
    const std::size_t copied = std::min(rawSize, file.size() > rawOffset ? file.size() - rawOffset : 0);
    image.replace(address, copied, file, rawOffset, copied);
  }
  return image;
}

// Builds a setup from a project text and its files (name -> bytes), which
// are written to a scratch folder for the builder to read.
inline std::string buildSetup(const std::string& projectText,
                              const std::vector<std::pair<std::string, std::string>>& files) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vorlune_full_install_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  for (const auto& f : files) {
    fs::create_directories((dir / f.first).parent_path());
    std::ofstream(dir / f.first, std::ios::binary) << f.second;
  }
  builder::Project project;
  std::string error;
  builder::BuiltSetup built;
  const bool read = builder::readProjectText(projectText, "project.toml", dir.string(), &project, &error);
  const bool ok = read && builder::buildSetup(project, test_stub::make(), "setup", 1, nullptr, &built, &error);
  fs::remove_all(dir);
  EXPECT_TRUE(ok) << error;
  return ok ? built.setup : std::string();
}

// Everything a run of the program leaves in its process-wide state, back to
// how a new process starts. The fake machine is not touched.
inline void resetProcessState() {
  archiveLocation.ownFile.Close();
  static_cast<SetupSection&>(archiveLocation) = SetupSection();
  archiveLocation.ownFileSize = 0;
  archiveLocation.sectionBase = nullptr;
  archiveLocation.dataStart = 0;
  archiveHeader = ArchiveHeader();
  archiveCursor = ArchiveCursor();
  commandLineOptions = CommandLineOptions();
  setOwnPath("");
  settings = Settings();
  ForgetLanguageExpansions();
  settingsServices = SettingsServices();
  dataAreaUi = DataAreaUi();
  endProcessHooks = EndProcessHooks();
  installationPhases = realInstallationPhases();
  reportLanguageString = nullptr;
  reportOwnerWindow = nullptr;
  reportAskYesNo = nullptr;
  reportRunSummaryPage = nullptr;
  logText.clear();
  errorText.clear();
  dataFolder.clear();
  previousInstall = PreviousInstall();
  reinstall = false;
  uninstallerImage.clear();
  fsRedirectionDisabled = false;
  clearUninstallEntries();
  writtenFiles.clear();
  shortcutList.clear();
  desktopLinkAttempted = false;
  fontList.clear();
  fontInstalled = false;
  firewallLines.clear();
  associationLines.clear();
  sharedList.clear();
  comServers.clear();
  typeLibraries.clear();
  sharedFilesText.clear();
  openAtExit = runAtExit = viewLogAtExit = false;
  backgroundWindow = 0;
  backgroundClassRegistered = false;
  progressWindow = 0;
  progressBar = 0;
}

// Puts the setup on the fake disk as C:\Setup\setup.exe, the running program.
inline void placeSetup(const std::string& setup) {
  fake::putFile("C:\\Setup\\setup.exe", setup);
  fake::setModuleImage(mappedImage(setup));
}

// Runs the program with this command line; returns the exit code, or -1
// when it returned instead of ending the process.
inline int runProgram(const std::string& commandLine) {
  fake::machine().commandLine = commandLine;
  try {
    runStub();
  } catch (const fake::ProcessExit& exit) {
    return static_cast<int>(exit.code);
  }
  return -1;
}

}  // namespace full_installation
