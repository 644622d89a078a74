// A clean installation state for the tests of the installation actions:
// settings, options, log buffers and the action lists start empty, the
// installation goes to C:\App with its data folder C:\App\Uninstall.
#pragma once

#include <gtest/gtest.h>

#include "actions/associations.h"
#include "actions/firewall.h"
#include "actions/fonts.h"
#include "actions/shortcuts.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "report/install_log.h"
#include "run/install_state.h"
#include "run/set_options.h"
#include "ui/language_string.h"
#include "uninstall/entries.h"
#include "uninstall/registry_changes.h"

class ActionsTest : public testing::Test {
 protected:
  void SetUp() override {
    settings = Settings();
    settings.Languages.LanguageNames = {"English"};
    settings.Languages.LanguageStrings.assign(100, std::vector<std::string>{""});
    settings.Languages.currentLanguage = 0;
    ForgetLanguageExpansions();
    commandLineOptions = CommandLineOptions();
    installDir = "C:\\App";
    dataFolder = "C:\\App\\Uninstall";
    productName = "Demo";
    fake::makeFolder(dataFolder);
    logText.clear();
    errorText.clear();
    associationLines.clear();
    firewallLines.clear();
    fontList.clear();
    registryChangeLines.clear();
    fontInstalled = false;
    shortcutList.clear();
    desktopLinkAttempted = false;
    clearUninstallEntries();
  }
  void setString(int n, const std::string& text) { settings.Languages.LanguageStrings[n][0] = text; }
};

// The demo program's document type: a type that opens with demo.exe,
// with its description, verb and menu text.
inline FileAssociation demoAssociation(const std::string& extension, const std::string& type,
                                       const std::string& icon = "%InstallDir%\\demo.exe,1", std::int32_t flags = 0) {
  FileAssociation a;
  a.AssociationFlags = flags;
  a.Extension = extension;
  a.TypeName = type;
  a.TypeDescription = "Demo document";
  a.Verb = "open";
  a.VerbLabel = "&Open";
  a.Command = "%InstallDir%\\demo.exe \"%1\"";
  a.Icon = icon;
  return a;
}
