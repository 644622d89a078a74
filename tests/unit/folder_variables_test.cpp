// Folder variables over the fake machine: each variable's sources in order,
// the fallback chains when the shell and the registry give nothing, and
// the expansion rules.
#include <gtest/gtest.h>

#include "actions/folder_variables.h"
#include "archive/settings.h"
#include "archive/settings_load.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "run/install_state.h"
#include "run/options.h"

namespace {

// The fake registry is addressed by one path with the root's short name in front. The user key
// serves the per-user variables and the machine key below the "All" ones.
const char kShellUser[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kShellMachine[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kCurrentVersion[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion";

class FolderVariables : public testing::Test {
 protected:
  // Resets the process-wide values that the expansion reads. TearDown runs it again so that no
  // other suite sees an installation folder left by these tests.
  void SetUp() override {
    settings = Settings();
    installDir.clear();
    dataFolder.clear();
  }
  void TearDown() override { SetUp(); }

  // ExpandFolderVariables works in place; the by-value parameter lets the tests pass literals and
  // compare the result directly.
  static std::string expand(std::string text) {
    ExpandFolderVariables(text);
    return text;
  }
  // Neither the shell nor the registry knows any folder.
  static void removeEveryExternalSource() {
    // With the function gone and the three keys removed, the lookups have just their built-in
    // fallbacks and the machine's own folders left.
    fake::setFunctionMissing("SHGetSpecialFolderPathA");
    fake::regRemoveKey(kShellUser);
    fake::regRemoveKey(kShellMachine);
    fake::regRemoveKey(kCurrentVersion);
  }
};

TEST_F(FolderVariables, VariableNamesIgnoreLetterCase) {
  installDir = "D:\\Apps\\Tool";
  EXPECT_EQ(expand("%installdir%\\Bin"), "D:\\Apps\\Tool\\Bin");
  EXPECT_EQ(expand("%INSTALLDIR%;%InstallDir%"), "D:\\Apps\\Tool;D:\\Apps\\Tool");
}

// Some rows look like slips but are the rule: %InstallDrive% has a colon and %InstallerDrive% has
// none, %FavoritesAllDir% gives the user's folder here, and %UninstallDir% is dataFolder as it
// stands.
TEST_F(FolderVariables, EveryVariableFromTheShellWhenItKnowsTheFolder) {
  installDir = "E:\\Prog";
  dataFolder = "E:\\Prog\\uninst";
  settings.SharedPath = "C:\\Shared";
  settings.DisplayVersion = "2.5";
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%AppDataAllDir%", "C:\\ProgramData"},
      {"%AppDataDir%", "C:\\Users\\User\\AppData\\Roaming"},
      {"%BootDrive%", "C:"},
      {"%CommonDir%", "C:\\Program Files\\Common Files"},
      {"%DesktopAllDir%", "C:\\Users\\Public\\Desktop"},
      {"%DesktopDir%", "C:\\Users\\User\\Desktop"},
      {"%DeviceDir%", "C:\\Windows\\INF"},
      {"%DocumentAllDir%", "C:\\Users\\Public\\Documents"},
      {"%DocumentDir%", "C:\\Users\\User\\Documents"},
      {"%FavoritesAllDir%", "C:\\Users\\User\\Favorites"},
      {"%FavoritesDir%", "C:\\Users\\User\\Favorites"},
      {"%FontDir%", "C:\\Windows\\Fonts"},
      {"%Inetpub%", "c:\\Inetpub"},
      {"%InstallDir%", "E:\\Prog"},
      {"%InstallDrive%", "E:"},
      {"%InstallerDir%", "C:\\Setup"},
      {"%InstallerDrive%", "C"},
      {"%InstallerFilename%", "setup.exe"},
      {"%InstallerFilepath%", "C:\\Setup\\setup.exe"},
      {"%MediaDir%", "C:\\Windows\\Media"},
      {"%ProgramsDir%", "C:\\Program Files"},
      {"%SharedDir%", "C:\\Shared"},
      {"%SMProgramsAllDir%", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"%SMProgramsDir%", "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {"%StartMenuAllDir%", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {"%StartMenuDir%", "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {"%StartupAllDir%", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
      {"%StartupDir%", "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
      {"%SystemDir%", "C:\\Windows\\System32"},
      {"%Temp%", "C:\\Temp"},
      {"%UninstallDir%", "E:\\Prog\\uninst"},
      {"%Version%", "2.5"},
      {"%WinDir%", "C:\\Windows"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(FolderVariables, TheTableListsEveryVariableOnceInItsOrder) {
  // The order is part of the behaviour, not just of the listing: rows are applied one after
  // another, so moving one changes which names inside a value still get replaced. The assertion
  // also keeps the index 32 below within the table.
  ASSERT_EQ(kFolderVariableCount, 33u);
  EXPECT_STREQ(kFolderVariables[0].name, "%AppDataAllDir%");
  EXPECT_STREQ(kFolderVariables[13].name, "%InstallDir%");
  EXPECT_STREQ(kFolderVariables[32].name, "%WinDir%");
}

// Registry text is tidied before use: one trailing backslash goes, so that "%DesktopDir%\x" does
// not get two. "C:\" must keep its own, because "C:" alone means the current folder of that drive.
TEST_F(FolderVariables, RegistryValuesStandInWhenTheShellFunctionIsMissing) {
  fake::setFunctionMissing("SHGetSpecialFolderPathA");
  fake::regPutString(kShellUser, "Desktop", "D:\\Desk\\");
  fake::regPutString(kShellUser, "Personal", "C:\\");
  fake::regPutString(kCurrentVersion, "ProgramFilesDir", "D:\\Programme\\");
  EXPECT_EQ(expand("%DesktopDir%"), "D:\\Desk");  // one trailing backslash removed
  EXPECT_EQ(expand("%DocumentDir%"), "C:\\");     // a drive root keeps it
  EXPECT_EQ(expand("%ProgramsDir%"), "D:\\Programme");
}

TEST_F(FolderVariables, ShellTextIsUsedAsTheShellGivesIt) {
  // 16 is the shell's number for the user's desktop folder. The trailing backslash stays, unlike
  // in text that comes from the registry.
  fake::setSpecialFolder(16, "D:\\Desk\\");
  EXPECT_EQ(expand("%DesktopDir%"), "D:\\Desk\\");
}

// The fallbacks build on each other. Application data falls back to the common files folder, which
// lies below the program files folder, and the start menu variables go down level by level from
// C:\Windows\Start Menu to Programs and StartUp. An "All" variable ends at the same folder as its
// per-user partner.
TEST_F(FolderVariables, FallbackChainsWithNoShellAndNoRegistry) {
  removeEveryExternalSource();
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"%ProgramsDir%", "c:\\Program Files"},
      {"%CommonDir%", "c:\\Program Files\\Common Files"},
      {"%AppDataAllDir%", "c:\\Program Files\\Common Files"},
      {"%AppDataDir%", "c:\\Program Files\\Common Files"},
      {"%DesktopDir%", "C:\\Windows\\Desktop"},
      {"%DesktopAllDir%", "C:\\Windows\\Desktop"},
      {"%DocumentDir%", "c:\\My Documents"},
      {"%DocumentAllDir%", "c:\\My Documents"},
      {"%FavoritesDir%", "C:\\Windows\\Favorites"},
      {"%FavoritesAllDir%", "C:\\Windows\\Favorites"},
      {"%FontDir%", "C:\\Windows\\Fonts"},
      {"%DeviceDir%", "C:\\Windows\\INF"},
      {"%MediaDir%", "C:\\Windows\\Media"},
      {"%StartMenuDir%", "C:\\Windows\\Start Menu"},
      {"%StartMenuAllDir%", "C:\\Windows\\Start Menu"},
      {"%SMProgramsDir%", "C:\\Windows\\Start Menu\\Programs"},
      {"%SMProgramsAllDir%", "C:\\Windows\\Start Menu\\Programs"},
      {"%StartupDir%", "C:\\Windows\\Start Menu\\Programs\\StartUp"},
      {"%StartupAllDir%", "C:\\Windows\\Start Menu\\Programs\\StartUp"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expected) << c.text;
}

TEST_F(FolderVariables, AllUsersStartMenuFallsBackToTheParentsOfCommonStartup) {
  fake::setFunctionMissing("SHGetSpecialFolderPathA");
  fake::regRemoveKey(kShellMachine);
  // The sole value left in the key. Its trailing backslash is dropped first, then one parent step
  // gives the Programs folder and a second gives the start menu. Without dropping it, the first
  // step would merely remove the empty last part.
  fake::regPutString(kShellMachine, "Common Startup", "D:\\All\\Start\\Programs\\Startup\\");
  EXPECT_EQ(expand("%SMProgramsAllDir%"), "D:\\All\\Start\\Programs");
  EXPECT_EQ(expand("%StartMenuAllDir%"), "D:\\All\\Start");
}

TEST_F(FolderVariables, SystemAndTemporaryFolderFallbacks) {
  // Empty texts make the fake system give no folder, so the system folder is built from the
  // Windows folder and the temporary folder becomes c:\temp.
  fake::machine().systemDir.clear();
  fake::machine().tempPath.clear();
  EXPECT_EQ(expand("%SystemDir%"), "C:\\Windows\\System32");
  EXPECT_EQ(expand("%Temp%\\x"), "c:\\temp\\x");
  // Platform 1 is the Windows 95 family, whose system folder is System and not System32.
  fake::machine().os.platformId = 1;
  EXPECT_EQ(expand("%SystemDir%"), "C:\\Windows\\System");
}

TEST_F(FolderVariables, TempNeverGivesADoubleBackslash) {
  // Windows reports the temporary folder with a trailing backslash, while projects write
  // "%Temp%\name"; the backslash is therefore removed before the value is put in.
  fake::machine().tempPath = "D:\\Tmp\\";
  EXPECT_EQ(expand("%Temp%\\file.txt"), "D:\\Tmp\\file.txt");
}

// The letter is turned to upper case in both variables. A network path or a bare file name has no
// drive letter and gives an empty text, not a default drive.
TEST_F(FolderVariables, DriveVariables) {
  const struct {
    const char* installDir;
    const char* module;
    const char* installDrive;
    const char* installerDrive;
  } cases[] = {
      {"e:\\x", "E:\\setup.exe", "E:", "E"},
      {"\\\\server\\share\\x", "\\\\server\\share\\setup.exe", "", ""},
      {"d:", "z:\\a\\setup.exe", "D:", "Z"},
      {"", "setup.exe", "", ""},
  };
  for (const auto& c : cases) {
    installDir = c.installDir;
    fake::machine().moduleFileName = c.module;
    EXPECT_EQ(expand("%InstallDrive%"), c.installDrive) << c.installDir;
    EXPECT_EQ(expand("%InstallerDrive%"), c.installerDrive) << c.module;
  }
}

TEST_F(FolderVariables, InstallerFolderKeepsTheBackslashOfADriveRoot) {
  fake::machine().moduleFileName = "c:\\setup.exe";
  // Dropping the backslash here would leave "c:", the current folder on that drive.
  EXPECT_EQ(expand("%InstallerDir%"), "c:\\");
  EXPECT_EQ(expand("%InstallerFilename%"), "setup.exe");
  // 3 + 600 + 4 = 607 characters. The path is dropped whole, not cut off, and the folder taken
  // from it is empty as well; the brackets make the two empty results visible.
  fake::machine().moduleFileName = std::string("C:\\") + std::string(600, 'a') + ".exe";
  EXPECT_EQ(expand("[%InstallerFilepath%][%InstallerDir%]"), "[][]");  // longer than 500 characters
}

// The value counts only if it starts with a letter and a colon, and just those two characters are
// used, in upper case. A network path, "1:" or an empty text gives C:.
TEST_F(FolderVariables, BootDriveFromTheSetupKey) {
  const char* key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {{"d:\\", "D:"}, {"E:", "E:"}, {"\\\\x", "C:"}, {"1:", "C:"}, {"", "C:"}};
  for (const auto& c : cases) {
    fake::regPutString(key, "BootDir", c.value);
    EXPECT_EQ(expand("%BootDrive%"), c.expected) << c.value;
  }
}

TEST_F(FolderVariables, DeviceFolderResolvesTheFirstSystemRootOnly) {
  fake::regPutString(kCurrentVersion, "DevicePath", "%systemroot%\\inf;%SystemRoot%\\x;%Other%");
  // Calls DeviceDir directly, because expand() would run the environment pass afterwards and
  // resolve the second %SystemRoot% too. The name is matched in any letter case.
  EXPECT_EQ(DeviceDir(), "C:\\Windows\\inf;%SystemRoot%\\x;%Other%");
}

TEST_F(FolderVariables, WebFolderIsTheParentOfTheWebRoot) {
  EXPECT_EQ(expand("%Inetpub%"), "c:\\Inetpub");
  // Three steps show in the result: %SystemDrive% is resolved to C:, the trailing backslash goes,
  // and the parent of C:\inetpub\wwwroot is taken. With no value the variable is c:\Inetpub.
  fake::regPutString("HKLM\\SOFTWARE\\Microsoft\\INetStp", "PathWWWRoot", "%SystemDrive%\\inetpub\\wwwroot\\");
  EXPECT_EQ(expand("%Inetpub%"), "C:\\inetpub");
}

TEST_F(FolderVariables, EnvironmentPassRunsAfterTheOwnNames) {
  // A name that neither the table nor the environment knows stays in the text, percent signs
  // included.
  EXPECT_EQ(expand("%SystemRoot%\\x %NoSuchVariable%"), "C:\\Windows\\x %NoSuchVariable%");
  // TEMP in the environment is C:\Temp; the program's own %Temp% wins.
  fake::machine().tempPath = "D:\\Own\\";
  // Names match in any letter case, so %TEMP% is replaced by the program's own row before the
  // environment pass could see it.
  EXPECT_EQ(expand("%TEMP%"), "D:\\Own");
}

// The table is gone through once, from top to bottom. The desktop row comes before the %Temp% row,
// so a %Temp% in its value is still replaced; the %InstallDir% row is already past when %Version%
// puts that name in.
TEST_F(FolderVariables, AValueIsSearchedByTheLaterRows) {
  fake::setSpecialFolder(16, "%Temp%\\Desk");
  EXPECT_EQ(expand("%DesktopDir%"), "C:\\Temp\\Desk");
  // An earlier row's name inside a later value stays.
  settings.DisplayVersion = "%InstallDir%";
  installDir = "D:\\X";
  EXPECT_EQ(expand("%Version%"), "%InstallDir%");
}

TEST_F(FolderVariables, ReplacementDoesNotSearchInsertedText) {
  std::string text = "a%X%b%x%";
  // The inserted text contains the searched name itself, so a search that started again at the
  // insertion would not end. The result tells whether anything was replaced.
  EXPECT_TRUE(ReplaceIgnoringCase(text, "%x%", "%X%%X%"));
  EXPECT_EQ(text, "a%X%%X%b%X%%X%");
  EXPECT_FALSE(ReplaceIgnoringCase(text, "%y%", "z"));
}

// Cuts at the last backslash and drops it, with no special case for a drive: "C:\A" gives "C:",
// not "C:\". A text without a backslash has no parent and gives "".
TEST_F(FolderVariables, ParentFolderRule) {
  EXPECT_EQ(ParentFolder("C:\\A\\B\\C"), "C:\\A\\B");
  EXPECT_EQ(ParentFolder(ParentFolder("C:\\A\\B\\C")), "C:\\A");
  EXPECT_EQ(ParentFolder("C:\\A"), "C:");
  EXPECT_EQ(ParentFolder("name"), "");
}

TEST_F(FolderVariables, SettingsReaderHooksUseTheLookups) {
  // Fills the function table through which the settings reader reaches these lookups, so that the
  // reader itself does not depend on them.
  registerFolderVariableServices();
  // 43 is the shell's number for the common files folder, and 38 on the next line that for the
  // program files folder.
  fake::setSpecialFolder(43, "C:\\Program Files (x86)\\Common Files");
  fake::setSpecialFolder(38, "C:\\Program Files (x86)");
  installDir = "D:\\P";
  EXPECT_EQ(settingsServices.commonFilesFolder(), "C:\\Program Files (x86)\\Common Files");
  EXPECT_EQ(settingsServices.programFilesFolder(), "C:\\Program Files (x86)");
  EXPECT_EQ(settingsServices.expandFolderVariables("%InstallDir%\\a"), "D:\\P\\a");
  // The table is process-wide, and the fixture's SetUp does not reset it, so the hooks are taken
  // out here.
  settingsServices = SettingsServices();
}

}  // namespace
