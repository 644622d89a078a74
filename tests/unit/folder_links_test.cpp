// Folder links (junctions, symbolic links, mount points) on the fake
// machine: what the fake models, and that removal and recursive listings
// never reach the files behind a link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/files.h"
#include "sg_core/file_layer.h"
#include "sg_core/file_specs.h"
#include "sg_core/folders.h"

namespace {

class FolderLinks : public testing::Test {
 protected:
  // C:\App\data is a link to the user's C:\Users\User\Data; C:\App\own is
  // the product's own folder.
  void SetUp() override {
    fake::reset();
    fake::putFile("C:\\Users\\User\\Data\\letter.txt", "mine");
    fake::putFile("C:\\Users\\User\\Data\\deep\\photo.jpg", "mine too");
    fake::putFile("C:\\App\\main.exe", "x");
    fake::putFile("C:\\App\\own\\help.txt", "x");
    fake::makeFolderLink("C:\\App\\data", "C:\\Users\\User\\Data");
  }
  static void expectUserFilesKept() {
    EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\letter.txt"), "mine");
    EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\deep\\photo.jpg"), "mine too");
  }
};

std::string joined(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& item : list) text += (text.empty() ? "" : ",") + item;
  return text;
}

TEST_F(FolderLinks, TheFakeListsTheTargetThroughTheLinkAndRemovesOnlyTheLink) {
  EXPECT_EQ(plat::getFileAttributes("C:\\App\\data"), plat::kAttrDirectory | plat::kAttrReparsePoint);
  // A trailing separator reads the name through the link, as on Windows.
  EXPECT_EQ(plat::getFileAttributes("C:\\App\\data\\"), plat::kAttrDirectory);
  EXPECT_EQ(plat::getFileAttributes("C:\\App\\data/"), plat::kAttrDirectory);
  EXPECT_TRUE(IsFolderLink("C:\\App\\data\\\\"));
  EXPECT_TRUE(IsFolderLink("C:\\App\\data/"));
  EXPECT_FALSE(IsFolderLink("C:\\App\\own\\"));
  EXPECT_FALSE(IsFolderLink("C:\\"));
  plat::FindData found;
  plat::Handle search = plat::findFirstFile("C:\\App\\d*", &found);
  ASSERT_NE(search, plat::kInvalidHandle);
  EXPECT_EQ(found.name, "data");
  EXPECT_EQ(found.attributes, plat::kAttrDirectory | plat::kAttrReparsePoint);
  plat::findClose(search);
  search = plat::findFirstFile("C:\\App\\data\\*.txt", &found);
  ASSERT_NE(search, plat::kInvalidHandle);
  EXPECT_EQ(found.name, "letter.txt");
  plat::findClose(search);
  EXPECT_EQ(fake::fileContent("C:\\App\\data\\letter.txt"), "mine");
  EXPECT_EQ(plat::getFullPathName("C:\\App\\data\\letter.txt"), "C:\\App\\data\\letter.txt");

  EXPECT_TRUE(plat::removeDirectory("C:\\App\\data"));  // not empty behind it: still only the link
  EXPECT_FALSE(fake::exists("C:\\App\\data"));
  expectUserFilesKept();
}

TEST_F(FolderLinks, DeleteFolderTreeRemovesALinkInsideAsTheLink) {
  EXPECT_TRUE(DeleteFolderTree("C:\\App"));
  EXPECT_FALSE(fake::exists("C:\\App"));
  expectUserFilesKept();
}

// Named with trailing separators too (an installation folder given as
// /d:"C:\App\data\" or so recorded), the link is seen as the link.
TEST_F(FolderLinks, DeleteFolderTreeOfALinkRemovesOnlyTheLink) {
  for (const char* name : {"C:\\App\\data", "C:\\App\\data\\", "C:\\App\\data\\\\", "C:\\App\\data/"}) {
    SetUp();
    EXPECT_TRUE(DeleteFolderTree(name)) << name;
    EXPECT_FALSE(fake::exists("C:\\App\\data")) << name;
    EXPECT_TRUE(fake::exists("C:\\App\\main.exe")) << name;
    expectUserFilesKept();
  }
}

// A link that cannot be removed stays, and the walk still never enters it.
TEST_F(FolderLinks, DeleteFolderTreeLeavesALinkItCannotRemove) {
  fake::failOnExactly("removeDirectory", "C:\\App\\data", plat::kErrorAccessDenied);
  EXPECT_FALSE(DeleteFolderTree("C:\\App"));
  EXPECT_TRUE(fake::exists("C:\\App\\data"));
  EXPECT_FALSE(fake::exists("C:\\App\\main.exe"));
  EXPECT_FALSE(fake::exists("C:\\App\\own"));
  expectUserFilesKept();
}

TEST_F(FolderLinks, RecursiveListingsDoNotFollowLinks) {
  std::vector<std::string> list;
  ListFiles(list, false, "C:\\App\\*.* /s");
  EXPECT_EQ(joined(list), "C:\\App\\main.exe,C:\\App\\own\\help.txt");
  std::vector<std::string> resolved;
  ResolveFileSpecs("C:\\App\\*.txt /s", resolved, "");
  EXPECT_EQ(joined(resolved), "C:\\App\\own\\help.txt");
  // Named directly, the folder behind a link is still listed.
  ListFiles(list, false, "C:\\App\\data\\*.txt");
  EXPECT_EQ(joined(list), "C:\\App\\data\\letter.txt");
}

TEST_F(FolderLinks, FolderHoldsEntries) {
  fake::makeFolder("C:\\Empty");
  EXPECT_TRUE(FolderHoldsEntries("C:\\App"));
  EXPECT_TRUE(FolderHoldsEntries("C:\\App\\data"));  // through the link: the target's files
  EXPECT_FALSE(FolderHoldsEntries("C:\\Empty"));
  EXPECT_FALSE(FolderHoldsEntries("C:\\Missing"));
}

}  // namespace
