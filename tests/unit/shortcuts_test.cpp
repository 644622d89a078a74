// Shortcut records and the links made from them, on the fake machine whose
// links are files listing their fields.
#include "actions/shortcuts.h"

#include "platform/shell.h"
#include "tests/unit/actions_fixture.h"

namespace {

// These tests fill the settings or a single shortcut record, run the code under test and read the
// resulting links back from the fake machine. PrepareShortcut completes a record's name, folder,
// icon and target. CreateShortcuts makes the links for the records, the uninstaller, the log and
// the drive root, and notes them in uninstallEntries, logText and errorText. The fixture supplies
// the message texts and the product names those results are built from. A link that cannot be read
// fails its check here but does not stop the test, so the field checks after it still run.
plat::ShellLink linkAt(const std::string& path) {
  plat::ShellLink link;
  EXPECT_TRUE(plat::readShellLink(path, &link)) << path;
  return link;
}

class Shortcuts : public ActionsTest {
 protected:
  // The base SetUp has to run first, since the lines after it put this fixture's own values on
  // top. C:\App must exist because working folders are expected to resolve to it.
  void SetUp() override {
    ActionsTest::SetUp();
    fake::makeFolder("C:\\App");
    setString(31, "Error writing");
    // Texts 33, 38 and 86 become link names: "Uninstall Demo", "Run tool.exe" and "Installation
    // log". Text 31 opens the problem line for a link that cannot be written.
    setString(33, "Uninstall <product>");
    setString(38, "Run %s");
    setString(86, "Installation log");
    settings.ProductStartMenu = "Demo";
    settings.UninstallerName = "uninstall.exe";
    settings.UninstallSubdir = "Uninstall";
    uninstallName = "Demo";
  }
};

TEST(ShortcutText, WorkingFolderAndLinkName) {
  struct Case {
    const char* in;
    const char* out;
  } folders[] = {{"  C:\\App\\ ", "C:\\App"}, {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"", ""}, {"1:", "1:"}};
  for (const auto& c : folders) EXPECT_EQ(LinkWorkingFolder(c.in), c.out) << c.in;
  struct Name {
    const char* in;
    const char* out;
  } names[] = {{"C:\\A\\x", "C:\\A\\x.LNK"}, {"C:\\A\\x.lnk", "C:\\A\\x.lnk"}, {"C:\\A\\Doc.lnk.txt", "C:\\A\\Doc.lnk.txt"}};
  for (const auto& c : names) EXPECT_EQ(LinkFileName(c.in), c.out) << c.in;
}

TEST_F(Shortcuts, PrepareDefaultsNameFolderAndIcon) {
  ShortcutRecord r;
  r.Target = "C:\\App\\tool.exe";
  // This folder is not on the machine, so the target's own folder takes its place. The empty name
  // is built from the target's file name, and the relative icon is placed under the uninstall
  // folder.
  r.WorkingFolder = "C:\\Missing";
  r.Icon = "icons\\tool.ico";
  PrepareShortcut(r);
  EXPECT_EQ(r.Name, "Run tool.exe");
  EXPECT_EQ(r.WorkingFolder, "C:\\App");
  EXPECT_EQ(r.Icon, "C:\\App\\Uninstall\\icons\\tool.ico");
  ShortcutRecord quoted;
  quoted.Target = "x";
  quoted.Name = "n";
  // Blanks and quotes come off and the variable is expanded before the folder is used.
  quoted.WorkingFolder = " \"%InstallDir%\" ";
  PrepareShortcut(quoted);
  EXPECT_EQ(quoted.WorkingFolder, "C:\\App");
}

TEST_F(Shortcuts, IconFolderVariablesExpandBeforeResolving) {
  struct Case {
    const char* icon;
    const char* resolved;
  } cases[] = {
      {"%InstallDir%\\bin\\app.exe", "C:\\App\\bin\\app.exe"},
      {"%UninstallDir%\\u.ico", "C:\\App\\Uninstall\\u.ico"},
      {"%WinDir%\\system32\\shell32.dll", "C:\\Windows\\system32\\shell32.dll"},
      {"rel.ico", "C:\\App\\Uninstall\\rel.ico"},
  };
  for (const Case& c : cases) {
    ShortcutRecord r;
    r.Target = "C:\\App\\tool.exe";
    r.Name = "n";
    r.Icon = c.icon;
    PrepareShortcut(r);
    EXPECT_EQ(r.Icon, c.resolved) << c.icon;
  }
}

TEST_F(Shortcuts, TildeArgumentsNameTheProgram) {
  ShortcutRecord r;
  r.Target = "ignored";
  r.Name = "n";
  // After a tilde the quoted part replaces Target, with its variables expanded. The blanks behind
  // it are skipped, and the rest stays as the arguments with its own quotes.
  r.Arguments = "~\"%InstallDir%\\run.exe\"   -x \"y\"";
  PrepareShortcut(r);
  EXPECT_EQ(r.Target, "C:\\App\\run.exe");
  EXPECT_EQ(r.Arguments, "-x \"y\"");
  ShortcutRecord doubled;
  doubled.Name = "n";
  // A doubled quote inside the program's name stands for one quote and does not end it. Nothing
  // follows the closing quote, so the arguments are empty.
  doubled.Arguments = "~\"C:\\a \"\"b\"\".exe\"";
  PrepareShortcut(doubled);
  EXPECT_EQ(doubled.Target, "C:\\a \"b\".exe");
  EXPECT_EQ(doubled.Arguments, "");
}

TEST_F(Shortcuts, EveryPlaceOfARecordLogsAndRecords) {
  settings.ProductFlags.setWord1(kWord1DetailedLog, true);
  ShortcutRecord r;
  r.Target = "%InstallDir%\\demo.exe";
  r.ExpandTarget = true;
  // The backslash makes a Tools folder below each of the four places. A folder's uninstall entry
  // starts with "~", which sets it apart from the entries for links.
  r.Name = "Tools\\Demo";
  r.Arguments = "-v";
  r.OnDesktop = r.InStartMenu = r.InStartup = 1;
  r.Folder = "%InstallDir%\\Links";
  settings.Shortcuts = {r};
  CreateShortcuts();
  // One record gives four links. ProductStartMenu puts "Demo" into the Start Menu path but not
  // into the Startup path.
  const char* links[] = {"C:\\Users\\User\\Desktop\\Tools\\Demo.LNK",
                         "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Demo\\Tools\\Demo.LNK",
                         "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\Tools\\Demo.LNK",
                         "C:\\App\\Links\\Tools\\Demo.LNK"};
  for (const char* path : links) {
    plat::ShellLink link = linkAt(path);
    EXPECT_EQ(link.target, "C:\\App\\demo.exe") << path;
    EXPECT_EQ(link.arguments, "-v");
    // The record sets neither a working folder nor an icon. Both are derived from the expanded
    // target: its folder and the program itself.
    EXPECT_EQ(link.workingFolder, "C:\\App");
    EXPECT_EQ(link.icon, "C:\\App\\demo.exe");
    EXPECT_NE(uninstallEntries.find(std::string(path) + "\r\n"), std::string::npos) << path;
  }
  EXPECT_TRUE(desktopLinkAttempted);
  EXPECT_NE(uninstallEntries.find("~C:\\Users\\User\\Desktop\\Tools\r\n"), std::string::npos) << uninstallEntries;
  // Searching backwards from position 0 can match at the very start only, so this is a prefix
  // check. The desktop link must be logged before the Start Menu link.
  EXPECT_EQ(logText.rfind("\r\nDesktop Shortcut(Tools\\Demo) >>> C:\\Users\\User\\Desktop\\Tools\\Demo.LNK\r\n"
                          "Start Menu Shortcut(Tools\\Demo) >>> ",
                          0),
            0u)
      << logText;
  EXPECT_NE(logText.find("\r\nStartup Shortcut(Tools\\Demo) >>> "), std::string::npos);
  EXPECT_NE(logText.find("\r\nShortcut(Tools\\Demo) >>> C:\\App\\Links\\Tools\\Demo.LNK\r\n"), std::string::npos);
  EXPECT_EQ(errorText, "");
}

TEST_F(Shortcuts, AllUsersModeAndNoRemoval) {
  // Mode 1 moves the desktop link from the user's desktop to the public one.
  settings.ShortcutMode = 1;
  ShortcutRecord r;
  r.Target = "C:\\App\\demo.exe";
  r.Name = "Demo";
  r.OnDesktop = 1;
  // The link is still made, but it gets no uninstall entry.
  r.NoRemoval = 1;
  settings.Shortcuts = {r};
  CreateShortcuts();
  EXPECT_TRUE(fake::exists("C:\\Users\\Public\\Desktop\\Demo.LNK"));
  EXPECT_EQ(uninstallEntries, "");
}

TEST_F(Shortcuts, FailedLinkGivesTheWriteProblemLine) {
  fake::failOn("saveShellLink", "Demo", plat::kShellLinkNotSaved);
  ShortcutRecord r;
  r.Target = "C:\\App\\demo.exe";
  r.Name = "Demo";
  r.OnDesktop = 1;
  settings.Shortcuts = {r};
  plat::setLastError(0);
  CreateShortcuts();
  EXPECT_EQ(errorText.rfind("Error writing C:\\Users\\User\\Desktop\\Demo.LNK\r\n", 0), 0u) << errorText;
  // A link that was not saved must not be recorded for removal.
  EXPECT_EQ(uninstallEntries, "");
}

TEST_F(Shortcuts, ProductDesktopFolderWithIcon) {
  settings.DesktopFolderName = "Demo Folder";
  // The icon's bytes are written to a file in the uninstall folder, and Desktop.ini points to that
  // file.
  settings.DesktopFolderIcon = "ICONBYTES";
  ShortcutRecord r;
  r.Target = "C:\\App\\demo.exe";
  r.Name = "Demo";
  r.OnDesktop = 1;
  // Two records show that the product folder is shared: both links land in it.
  settings.Shortcuts = {r, r};
  settings.Shortcuts[1].Name = "Second";
  CreateShortcuts();
  const std::string folder = "C:\\Users\\User\\Desktop\\Demo Folder";
  EXPECT_TRUE(fake::exists(folder + "\\Demo.LNK"));
  EXPECT_TRUE(fake::exists(folder + "\\Second.LNK"));
  EXPECT_EQ(fake::fileContent("C:\\App\\Uninstall\\Desktop Icon.ico"), "ICONBYTES");
  EXPECT_EQ(plat::getPrivateProfileString(".ShellClassInfo", "IconFile", "", folder + "\\Desktop.ini"),
            "C:\\App\\Uninstall\\Desktop Icon.ico");
  EXPECT_EQ(plat::getPrivateProfileString(".ShellClassInfo", "IconIndex", "", folder + "\\Desktop.ini"), "0");
  // Windows reads Desktop.ini for a folder's look when the folder has the system or read-only
  // attribute, so without it the icon would not show.
  EXPECT_TRUE(plat::getFileAttributes(folder) & plat::kAttrSystem);
  // 0x6 is the hidden bit 0x2 plus the system bit 0x4. Masking and comparing with the same value
  // demands both, where a plain AND would accept either one.
  EXPECT_EQ(plat::getFileAttributes(folder + "\\Desktop.ini") & 0x6u, 0x6u);
  // Position 0 means that Desktop.ini is the first entry. The entry for its folder may stand
  // anywhere after it.
  EXPECT_EQ(uninstallEntries.find(folder + "\\Desktop.ini\r\n"), 0u) << uninstallEntries;
  EXPECT_NE(uninstallEntries.find("~" + folder + "\r\n"), std::string::npos);
}

TEST_F(Shortcuts, UninstallerAndLogLinks) {
  // settings.Shortcuts is not filled in here, so the links checked below come from these flags
  // alone.
  settings.ProductFlags.setWord1(kWord1UninstallSupport | kWord1UninstallerStartMenuLink | kWord1DetailedLog, true);
  settings.ProductFlags.setWord2(kWord2UninstallerDesktopLink | kWord2UninstallerDataFolderLink | kWord2LogStartMenuLink,
                                 true);
  CreateShortcuts();
  plat::ShellLink desktop = linkAt("C:\\Users\\User\\Desktop\\Uninstall Demo.LNK");
  EXPECT_EQ(desktop.target, "C:\\App\\Uninstall\\uninstall.exe");
  // The uninstall name is passed in quotes, so a name with blanks stays one argument.
  EXPECT_EQ(desktop.arguments, "/u:\"Demo\"");
  const std::string menu = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Demo\\";
  EXPECT_EQ(linkAt(menu + "Installation log.LNK").target, "C:\\App\\Uninstall\\Install.LOG");
  EXPECT_EQ(linkAt(menu + "Uninstall Demo.LNK").arguments, "/u:\"Demo\"");
  // Unlike the ordinary shortcuts above, the link in the uninstall folder has an empty working
  // folder.
  EXPECT_EQ(linkAt("C:\\App\\Uninstall\\Uninstall Demo.LNK").workingFolder, "");
  EXPECT_NE(logText.find("Uninstaller Shortcut >>> " + menu + "Uninstall Demo.LNK\r\n"), std::string::npos)
      << logText;
}

TEST_F(Shortcuts, RootLinkOnlyOnRemovableDrives) {
  settings.RootShortcutTarget = "%InstallDir%\\demo.exe";
  settings.RootShortcutName = "Start <product>";
  CreateShortcuts();
  // The install folder is still on C:, which is not a removable drive here, so no root link is
  // made although its target and name are set.
  EXPECT_FALSE(fake::exists("C:\\Start Demo.lnk"));
  fake::Drive stick;
  stick.type = plat::kDriveRemovable;
  stick.totalBytes = stick.freeBytes = 1 << 30;
  fake::setDrive('E', stick);
  // The new install folder changes two things: the drive whose root gets the link, and what
  // %InstallDir% expands to in its target.
  installDir = "E:\\Demo";
  CreateShortcuts();
  EXPECT_EQ(linkAt("E:\\Start Demo.lnk").target, "E:\\Demo\\demo.exe");
  EXPECT_NE(uninstallEntries.find("E:\\Start Demo.lnk\r\n"), std::string::npos);
}

TEST_F(Shortcuts, FileRecordsBecomeShortcuts) {
  FileRecordFields file;
  file.FileText = "Demo";
  // The shared flag turns into NoRemoval, so the link of a shared file stays when the product is
  // removed.
  file.FileFlags = kFileDesktopShortcut | kFileShared;
  file.ShortcutArguments = "-a";
  ShortcutRecord r = FileShortcut(file, "C:\\App\\demo.exe");
  EXPECT_EQ(r.Target, "C:\\App\\demo.exe");
  EXPECT_TRUE(r.OnDesktop);
  EXPECT_FALSE(r.InStartMenu);
  EXPECT_FALSE(r.InStartup);
  EXPECT_TRUE(r.NoRemoval);
  EXPECT_FALSE(r.ExpandTarget);
  // Destination kind 5 asks for a Startup link by itself, with no flag for it, and the Start Menu
  // flag adds its own link beside it. With the shared flag gone, NoRemoval is off again.
  file.DestinationKind = 5;
  file.FileFlags = kFileStartMenuShortcut;
  r = FileShortcut(file, "x");
  EXPECT_TRUE(r.InStartup);
  EXPECT_TRUE(r.InStartMenu);
  EXPECT_FALSE(r.NoRemoval);
}

TEST_F(Shortcuts, NinetyEightGetsASecondStartMenuLink) {
  fake::machine().os.platformId = 1;
  fake::machine().os.major = 4;
  fake::machine().os.minor = 10;
  // The last argument decides about the second link: with true there are two links at different
  // paths, with false secondLink is empty on the same system.
  StartMenuLinkResult r = StartMenuLink("Demo\\App", "C:\\App\\demo.exe", "", "", "", true);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(fake::exists(r.link));
  EXPECT_TRUE(fake::exists(r.secondLink));
  EXPECT_NE(r.link, r.secondLink);
  EXPECT_TRUE(StartMenuLink("Demo\\App", "x", "", "", "", false).secondLink.empty());
}

TEST_F(Shortcuts, RefreshDesktopNotifiesTheFolder) {
  RefreshDesktop(true);
  // This has to be an ASSERT, because back() on an empty list is undefined and the checks below
  // depend on it.
  ASSERT_FALSE(fake::shellNotifications().empty());
  EXPECT_EQ(fake::shellNotifications().back().event, 0x1000);
  EXPECT_EQ(fake::shellNotifications().back().flags, 1u);
  EXPECT_EQ(fake::shellNotifications().back().item1, "C:\\Users\\Public\\Desktop");
}

}  // namespace
