// The protected folders as the real shell names them (under Wine): every
// folder of the table, and the folders that hold them, are protected; the
// product folders inside them are not.
#include <gtest/gtest.h>

#include "actions/folder_variables.h"
#include "actions/protected_folders.h"
#include "platform/system.h"
#include "sg_core/paths.h"

namespace {

TEST(ProtectedFoldersWin, TheShellsAndWindowsFoldersAreProtected) {
  std::string (*const lookups[])() = {WinDir,        SystemDir,        ProgramsDir,   CommonDir,     DesktopDir,
                                      DesktopAllDir, DocumentDir,      StartMenuDir,  SMProgramsDir, SMProgramsAllDir,
                                      StartupDir,    AppDataDir,       AppDataAllDir, FavoritesDir,  FontDir};
  for (auto lookup : lookups) {
    const std::string folder = lookup();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsProtectedFolder(folder)) << folder;
    EXPECT_TRUE(IsProtectedFolder(folder + "\\")) << folder;
    EXPECT_FALSE(IsProtectedFolder(JoinPath(folder, "Vorlune Product"))) << folder;
  }
  const std::string profile = plat::expandEnvironmentStrings("%USERPROFILE%");
  EXPECT_TRUE(IsProtectedFolder(profile)) << profile;
  EXPECT_TRUE(IsProtectedFolder(FolderPart(profile))) << profile;  // the folder of all profiles
  EXPECT_TRUE(IsProtectedFolder("C:\\"));
  EXPECT_TRUE(IsProtectedFolder("c:\\windows\\..\\Windows\\"));
}

// The shell's folders without a folder variable (Music, Pictures, Videos,
// Templates, SendTo, Recent, for the user and all users), where the shell
// has them.
TEST(ProtectedFoldersWin, TheShellsOtherFoldersAreProtected) {
  for (int csidl : {0x08, 0x09, 0x0d, 0x0e, 0x15, 0x27, 0x2d, 0x35, 0x36, 0x37}) {
    const std::string folder = SpecialFolderPath(csidl);
    if (folder.empty()) continue;
    EXPECT_TRUE(IsProtectedFolder(folder)) << csidl << " " << folder;
    EXPECT_FALSE(IsProtectedFolder(JoinPath(folder, "Vorlune Product"))) << csidl << " " << folder;
  }
}

// A 32-bit program on 64-bit Windows sees the "(x86)" program folders;
// the 64-bit ones are protected as well.
TEST(ProtectedFoldersWin, BothProgramFoldersOnA64BitSystem) {
  const std::string programs = ProgramsDir();
  const std::string::size_type x86 = programs.find(" (x86)");
  if (x86 == std::string::npos) GTEST_SKIP() << "a 32-bit prefix: " << programs;
  EXPECT_TRUE(IsProtectedFolder(programs.substr(0, x86)));
  EXPECT_TRUE(IsProtectedFolder(JoinPath(programs.substr(0, x86), "Common Files")));
}

}  // namespace
