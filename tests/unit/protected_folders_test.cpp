// The folders no product owns, on the fake machine: the shell's folders
// without a folder variable of their own are among them, and the table is
// looked up once, not at every question of the uninstaller's folder climb.
#include <gtest/gtest.h>

#include <string>

#include "actions/protected_folders.h"
#include "platform/fake/fake.h"
#include "sg_core/paths.h"

namespace {

TEST(ProtectedFolders, TheShellsMediaTemplateSendToAndRecentFolders) {
  struct Case {
    int csidl;
    const char* folder;
  } cases[] = {
      {0x0d, "C:\\Users\\User\\Music"},      {0x35, "C:\\Users\\Public\\Music"},
      {0x27, "C:\\Users\\User\\Pictures"},   {0x36, "C:\\Users\\Public\\Pictures"},
      {0x0e, "C:\\Users\\User\\Videos"},     {0x37, "C:\\Users\\Public\\Videos"},
      {0x15, "D:\\Profile\\Templates"},      {0x2d, "C:\\ProgramData\\Templates"},
      {0x09, "D:\\Profile\\SendTo"},         {0x08, "D:\\Profile\\Recent"},
  };
  for (const Case& c : cases) fake::setSpecialFolder(c.csidl, c.folder);
  for (const Case& c : cases) {
    EXPECT_TRUE(IsProtectedFolder(c.folder)) << c.folder;
    EXPECT_TRUE(IsProtectedFolder(std::string(c.folder) + "\\")) << c.folder;
    EXPECT_FALSE(IsProtectedFolder(JoinPath(c.folder, "Demo"))) << c.folder;
  }
  EXPECT_TRUE(IsProtectedFolder("D:\\Profile"));  // holds some of them
  EXPECT_FALSE(IsProtectedFolder("D:\\Tools"));
}

TEST(ProtectedFolders, TheTableIsLookedUpOncePerProcess) {
  EXPECT_TRUE(IsProtectedFolder("C:\\Users\\User\\Desktop"));
  const std::size_t calls = fake::operationLog().size();
  EXPECT_TRUE(IsProtectedFolder("C:\\Users\\User\\Documents\\"));
  EXPECT_TRUE(IsProtectedFolder("C:\\Program Files"));
  EXPECT_FALSE(IsProtectedFolder("C:\\Program Files\\Demo\\bin"));
  EXPECT_EQ(fake::operationLog().size(), calls);

  // Dropped, the table is looked up again and sees the machine's folders
  // as they are now.
  fake::setSpecialFolder(0x0d, "C:\\Media\\Music");
  ForgetProtectedFolders();
  EXPECT_TRUE(IsProtectedFolder("C:\\Media\\Music"));
  EXPECT_GT(fake::operationLog().size(), calls);
}

}  // namespace
