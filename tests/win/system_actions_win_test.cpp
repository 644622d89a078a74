// Shell links, the registry layer, associations and the firewall against
// the real system (under Wine).
#include <gtest/gtest.h>

#include <cstdio>

#include "actions/associations.h"
#include "actions/firewall.h"
#include "actions/registry_key.h"
#include "actions/shortcuts.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "report/install_log.h"
#include "run/options.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"

namespace {

// Runs the installer's system actions for real and checks them by reading the result back through
// the platform or registry layer, or from the text the action leaves in its globals. The fixture
// prepares OLE, which the shell link calls build on, and a work folder under the temp path before
// each test. The association and firewall tests take their input from the global settings, so they
// reset these and the other globals they depend on before the call.
class SystemActions : public testing::Test {
 protected:
  void SetUp() override {
    plat::oleInitialize();
    folder = JoinPath(plat::getTempPath(), "w5links");
    CreateFolderTree(folder);
  }
  std::string folder;
};

TEST_F(SystemActions, ShellLinkReadsBackWhatWasSet) {
  std::string target = JoinPath(folder, "tool.exe");
  std::string link = JoinPath(folder, "Sub\\Tool");
  // The link path is also an output: a name without an extension comes back with .LNK added, while
  // Plain.lnk below keeps its own. The blanks around the working folder must be gone when the link
  // is read back.
  ASSERT_TRUE(CreateShellLink(link, target, "-x \"a b\"", " C:\\ ", JoinPath(folder, "tool.ico")));
  EXPECT_EQ(link, JoinPath(folder, "Sub\\Tool.LNK"));
  plat::ShellLink back;
  ASSERT_TRUE(plat::readShellLink(link, &back));
  EXPECT_TRUE(EqualsIgnoringCase(back.target, target)) << back.target;
  EXPECT_EQ(back.arguments, "-x \"a b\"");
  EXPECT_TRUE(EqualsIgnoringCase(back.workingFolder, "C:\\")) << back.workingFolder;
  EXPECT_TRUE(EqualsIgnoringCase(back.icon, JoinPath(folder, "tool.ico"))) << back.icon;
  EXPECT_EQ(back.iconIndex, 0);
  // Without an icon the target is the icon.
  std::string plain = JoinPath(folder, "Plain.lnk");
  ASSERT_TRUE(CreateShellLink(plain, target, "", "", ""));
  EXPECT_EQ(plain, JoinPath(folder, "Plain.lnk"));
  ASSERT_TRUE(plat::readShellLink(plain, &back));
  EXPECT_TRUE(EqualsIgnoringCase(back.icon, target)) << back.icon;
}

TEST_F(SystemActions, RegistryKeyCreatesWritesAndDeletesDepthFirst) {
  RegistryKey key;
  // Expecting kRegCreated means that B must not exist yet; the deletion at the end of this test
  // clears the way for the next run.
  ASSERT_EQ(key.openPath("\\HKCU\\Software\\W5Test\\A\\B", 0, plat::kKeyAllAccess), kRegCreated);
  // The quotes become part of the stored items, so one reads back with a quote on either side.
  ASSERT_TRUE(key.writeList("list", {"one", "two"}, kRegQuoteItems));
  std::vector<std::string> items;
  ASSERT_TRUE(key.readList("list", &items));
  EXPECT_EQ(items, (std::vector<std::string>{"\"one\"", "\"two\""}));
  ASSERT_TRUE(key.writeText("text", "abc", kRegTextAsExpand));
  std::string text;
  ASSERT_TRUE(key.readText("text", &text));
  EXPECT_EQ(text, "abc");
  key.closeAll();
  ASSERT_EQ(key.open(plat::kHkeyCurrentUser, "Software", kRegOpenExisting, plat::kKeyAllAccess), kRegOpened);
  // W5Test still holds A, so the conditional delete must refuse. The plain delete then takes A and
  // B along, and a repeat reports the key as missing.
  EXPECT_EQ(key.deleteKey("W5Test", kRegOnlyWhenEmpty), kRegKeyNotEmpty);
  EXPECT_EQ(key.deleteKey("W5Test"), kRegKeyDeleted);
  EXPECT_EQ(key.deleteKey("W5Test"), kRegKeyMissing);
}

TEST_F(SystemActions, AssociationBackupIsWrittenOnceAcrossInstallations) {
  RegistryKey seed;
  // Created or already there are both fine, since the default value is overwritten next.
  ASSERT_NE(seed.open(plat::kHkeyClassesRoot, ".w5demo", 0, plat::kKeyAllAccess), kRegOpenFailed);
  ASSERT_TRUE(seed.writeText("", "OtherType"));
  seed.closeAll();
  settings = Settings();
  productName = "W5 Demo";
  uninstallName.clear();  // the backups are named after it when it is set
  FileAssociation a;
  a.Extension = "w5demo";
  a.TypeName = "W5Demo.Document";
  a.TypeDescription = "W5 document";
  a.Verb = "open";
  a.VerbLabel = "Open";
  a.Command = "C:\\demo.exe \"%1\"";
  settings.FileAssociations = {a};
  RegisterAssociations();
  // The second run finds W5Demo.Document as the current type; saving that would lose OtherType,
  // the value to go back to.
  RegisterAssociations();
  RegistryKey key;
  ASSERT_EQ(key.open(plat::kHkeyClassesRoot, ".w5demo", kRegOpenExisting, plat::kKeyRead), kRegOpened);
  std::string value;
  EXPECT_TRUE(key.readText("", &value));
  EXPECT_EQ(value, "W5Demo.Document");
  EXPECT_TRUE(key.readText("W5 Demo Backup", &value));
  EXPECT_EQ(value, "OtherType");
  ASSERT_EQ(key.open(plat::kHkeyClassesRoot, "W5Demo.Document\\shell\\open\\command", kRegOpenExisting,
                     plat::kKeyRead),
            kRegOpened);
  EXPECT_TRUE(key.readText("", &value));
  EXPECT_EQ(value, "C:\\demo.exe \"%1\"");
  // The second run met the command written by the first, which must not be kept as a backup.
  EXPECT_FALSE(key.readText("W5 Demo Backup", &value));
}

// Either Wine's firewall objects take the rule, or the connect code is
// logged and the installation goes on; the test prints which. A protocol
// the firewall reports open before stays out of the lines (Wine 8 reports
// every port open), with its note in the log.
TEST_F(SystemActions, FirewallWorksOrLogsTheConnectCode) {
  settings = Settings();
  settings.FirewallRules = "8080;W5 Web;3;\r\n";
  logText.clear();
  firewallLines.clear();
  AddFirewallRules();
  std::printf("firewall: log \"%s\", lines \"%s\"\n", logText.c_str(), firewallLines.c_str());
  if (logText.rfind("Failed to connect to the firewall service: code ", 0) == 0) {
    EXPECT_EQ(firewallLines, "");
  } else {
    int ours = 3;
    if (logText.find("Firewall port 8080 (TCP) was open before") != std::string::npos) ours &= ~1;
    if (logText.find("Firewall port 8080 (UDP) was open before") != std::string::npos) ours &= ~2;
    const std::string listed = ours ? "8080;W5 Web;" + std::to_string(ours) + ";\r\n" : "";
    EXPECT_EQ(firewallLines, listed) << logText;
  }
}

}  // namespace
