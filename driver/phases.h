// The phases of other subsystems that the installation sequence runs.
//
// The sequence calls them through this one table, filled with the real
// routines, so that its order, its conditions and its questions can be
// checked with scripted phases in place of the real ones.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "ui/pages.h"

struct InstallationPhases {
  // Archive: the packed settings, their reading, the uninstaller image, the
  // data area.
  std::string (*locateArchive)(const std::string& ownPath);
  void (*readSettings)(std::string packedSettings);
  void (*buildUninstallerImage)();
  void (*unpackFirstChunkAhead)();
  void (*assembleDataArea)();
  void (*extractFiles)();

  // Pages, questions, windows.
  std::string (*languageString)(int n);
  void (*closeListedWindows)(int phaseBit);
  bool (*runLanguagePage)();
  void (*setBackgroundTitle)(const std::string& title);
  bool (*runGreetingPage)(const std::string& text);
  bool (*runPasswordPage)();
  bool (*runTextPage)(TextPageKind kind, const std::string& text);
  bool (*askYesNo)(const std::string& text, const std::string& caption);
  bool (*askOkCancel)(const std::string& text, const std::string& caption);
  void (*chooseInstallDir)();
  void (*createProgressWindow)();
  void (*destroyProgressWindow)();
  void (*setProgressStatus)(const std::string& text);
  void (*setProgressPosition)(int percent);
  void (*restartPhaseTimer)();
  void (*waitPhaseDelay)(int milliseconds);
  bool (*backgroundPictureLoaded)();
  bool (*saveBackgroundPicture)(const std::string& path);

  // Actions on the machine.
  void (*grantFolderRights)(const std::string& folder);
  bool (*runBatch)(const std::string& folder, bool hidden, const std::string& text);
  void (*deleteListedFiles)();
  void (*announceFonts)();
  void (*forgetPendingOperations)();
  void (*countSharedFiles)();
  void (*registerComponents)();
  void (*createShortcuts)();
  void (*refreshDesktop)(bool allUsers);
  void (*createProductKeys)();
  void (*registerAssociations)();
  void (*addFirewallRules)();
  void (*addPathLine)();
  std::uint32_t (*runProcess)(const std::string& commandLine, std::uint32_t options, const std::string& folder);
  bool (*shellOpen)(const std::string& file, const std::string& parameters, const std::string& folder,
                    const std::string& verb, int show);
  std::string (*expandFolderVariables)(std::string text);

  // The uninstall record and the log.
  bool (*isProductInstalled)(const std::string& name, std::string& installLocation);
  void (*writeUninstallRecord)();
  bool (*writeUninstallData)();
  void (*writeInstallLog)(bool reinstall, bool notifyUser, std::string problems);
  void (*viewInstallLog)();

  // Facts that other phases report.
  bool (*fontInstalled)();
  bool (*desktopLinkAttempted)();
  bool (*restartWindows)();
};

// The routines the installer runs with.
InstallationPhases realInstallationPhases();
// What the sequence calls; realInstallationPhases() unless a test replaced it.
extern InstallationPhases installationPhases;
