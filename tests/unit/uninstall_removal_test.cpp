// The uninstaller takes only what is the product's: folder links are never
// entered, protected folders never removed, and a folder that held the
// user's files before the installation keeps them.
#include <gtest/gtest.h>

#include <string>

#include "actions/folder_variables.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "run/set_options.h"
#include "uninstall/entries.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstaller.h"

namespace {

// Flag word 1: automatic uninstallation (0x200), no background window
// (0x20000000), with and without whole-folder removal (0x400).
const char kListedOnly[] = "536871424";
const char kWholeFolder[] = "536872448";
const char kRecord[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";

class UninstallRemoval : public testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    settings = Settings();
    commandLineOptions = CommandLineOptions();
    errorText.clear();
    logText.clear();
    clearUninstallEntries();
    fake::putFile("C:\\Users\\User\\Data\\letter.txt", "mine");
    fake::putFile("C:\\Users\\User\\Data\\thumbs.db", "Explorer's");
  }

  // A record for an installation in `folder`, with Uninstall.DAT listing
  // `entries` (CR LF lines).
  static void installed(const std::string& folder, const char* flags, const std::string& entries) {
    fake::regPutString(kRecord, "UninstallString", "\"" + folder + "\\Data\\uninst.exe\" /u:\"Demo\"");
    fake::regPutString(kRecord, "InstallLocation", folder);
    fake::regPutString(kRecord, "UninstallSubdir", "Data");
    fake::regPutString(kRecord, "ProductFlags", flags);
    fake::putFile(folder + "\\Data\\uninst.exe", "MZ");
    UninstallDataInput dat;
    dat.entries = entries;
    fake::putFile(folder + "\\Data\\Uninstall.DAT", uninstallDataText(dat));
  }

  static void expectUserFilesKept() {
    EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\letter.txt"), "mine");
    EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\thumbs.db"), "Explorer's");
  }
};

TEST_F(UninstallRemoval, WholeFolderRemovalRemovesALinkInsideAsTheLink) {
  installed("C:\\App", kWholeFolder, "~C:\\App\\bin\r\n");
  fake::putFile("C:\\App\\bin\\main.exe", "x");
  fake::putFile("C:\\App\\settings.ini", "made at run time");
  fake::makeFolderLink("C:\\App\\shared", "C:\\Users\\User\\Data");
  EXPECT_TRUE(uninstallProduct("Demo"));
  expectUserFilesKept();
  EXPECT_FALSE(fake::exists("C:\\App\\shared"));
  EXPECT_FALSE(fake::exists("C:\\App\\settings.ini"));
  EXPECT_FALSE(fake::exists("C:\\App\\bin"));
}

// A listed folder that is a link by now: the walk removes the link, and
// the thumbnail cache behind it is not the product's to delete.
// Listed with a trailing backslash, the link is still seen as one.
TEST_F(UninstallRemoval, FolderWalkRemovesALinkWithoutEnteringIt) {
  for (const char* listed : {"~C:\\App\\docs\r\n", "~C:\\App\\docs\\\r\n"}) {
    SetUp();
    installed("C:\\App", kListedOnly, listed);
    fake::makeFolderLink("C:\\App\\docs", "C:\\Users\\User\\Data");
    EXPECT_TRUE(uninstallProduct("Demo")) << listed;
    EXPECT_FALSE(fake::exists("C:\\App\\docs")) << listed;
    expectUserFilesKept();
  }
}

// An installation folder recorded with a trailing backslash (from
// /d:"C:\App\") that has become a link: an older record without
// FolderHeldFiles goes straight to the whole-folder removal, which takes
// the link and nothing behind it.
TEST_F(UninstallRemoval, InstallationFolderWithATrailingBackslashThatBecameALink) {
  fake::makeFolderLink("C:\\App", "C:\\Users\\User\\Data");
  installed("C:\\App", kWholeFolder, "");
  fake::regPutString(kRecord, "InstallLocation", "C:\\App\\");
  EXPECT_TRUE(uninstallProduct("Demo"));
  expectUserFilesKept();
  EXPECT_FALSE(fake::exists("C:\\App"));
}

// Listed files whose folder has become a link since the installation: the
// files found through it have the names of ours but are someone else's.
// Files beside the link, and the folder walk, go on as usual.
TEST_F(UninstallRemoval, ListedFilesBehindAFolderThatBecameALinkStay) {
  installed("C:\\App", kListedOnly,
            "C:\\App\\docs\\letter.txt\r\nC:\\App\\docs\\deep\\x.txt\r\nC:\\App\\main.exe\r\n"
            "~C:\\App\\docs\r\n");
  fake::putFile("C:\\App\\main.exe", "ours");
  fake::putFile("C:\\Users\\User\\Data\\deep\\x.txt", "also mine");
  fake::makeFolderLink("C:\\App\\docs", "C:\\Users\\User\\Data");
  EXPECT_TRUE(uninstallProduct("Demo"));
  expectUserFilesKept();
  EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\deep\\x.txt"), "also mine");
  EXPECT_FALSE(fake::exists("C:\\App\\main.exe"));
  EXPECT_EQ(errorText, "");
}

// The same for listed files in the shared folder and in an uninstall data
// folder outside the installation folder.
TEST_F(UninstallRemoval, ListedFilesBehindALinkInTheSharedOrDataFolderStay) {
  struct Case {
    const char* link;
    const char* uninstallSubdir;
    const char* sharedPath;
  } cases[] = {
      {"C:\\Common\\Demo\\docs", "Data", "C:\\Common\\Demo"},
      {"C:\\DemoData\\docs", "..\\DemoData", "C:\\Common\\Demo"},
      // Listed as the shared folder was named, not in its full form.
      {"C:\\Common\\Old\\..\\Demo\\docs", "Data", "C:\\Common\\Old\\..\\Demo"},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string link = c.link;
    installed("C:\\App", kListedOnly, link + "\\letter.txt\r\n" + link + "\\deep\\x.txt\r\n");
    fake::regPutString(kRecord, "SharedPath", c.sharedPath);
    fake::regPutString(kRecord, "UninstallSubdir", c.uninstallSubdir);
    fake::putFile("C:\\DemoData\\Uninstall.DAT", fake::fileContent("C:\\App\\Data\\Uninstall.DAT"));
    fake::putFile("C:\\Users\\User\\Data\\deep\\x.txt", "also mine");
    fake::makeFolderLink(link, "C:\\Users\\User\\Data");
    EXPECT_TRUE(uninstallProduct("Demo")) << c.link;
    expectUserFilesKept();
    EXPECT_EQ(fake::fileContent("C:\\Users\\User\\Data\\deep\\x.txt"), "also mine") << c.link;
    EXPECT_EQ(errorText, "") << c.link;
  }
}

TEST_F(UninstallRemoval, WholeFolderRemovalLeavesProtectedFolders) {
  struct Case {
    std::string folder;
  } cases[] = {
      {DocumentDir()}, {DesktopDir()}, {AppDataDir()}, {ProgramsDir()}, {CommonDir()}, {"C:\\Users"},
      {"C:\\Windows"}, {"C:\\Users\\User\\Desktop\\..\\Documents"},
  };
  for (const Case& c : cases) {
    SetUp();
    installed(c.folder, kWholeFolder, "");
    fake::putFile(c.folder + "\\user.txt", "mine");
    EXPECT_TRUE(uninstallProduct("Demo")) << c.folder;
    EXPECT_EQ(fake::fileContent(c.folder + "\\user.txt"), "mine") << c.folder;
  }
}

// The installation went into a folder that already held the user's files:
// the record says so, and only the listed files and the listed folders
// left empty go (with the parents the installation made for them). An
// empty folder that is not listed may be the user's own from before.
TEST_F(UninstallRemoval, FolderThatHeldFilesKeepsThemWithWholeFolderRemoval) {
  installed("C:\\Tools", kWholeFolder,
            "C:\\Tools\\bin\\main.exe\r\nC:\\Tools\\lib\\x86\\a.dll\r\n~C:\\Tools\\bin\r\n~C:\\Tools\\lib\\x86\r\n");
  fake::regPut(kRecord, "FolderHeldFiles", plat::kRegDword, std::string("\1\0\0\0", 4));
  fake::putFile("C:\\Tools\\bin\\main.exe", "x");
  fake::putFile("C:\\Tools\\lib\\x86\\a.dll", "x");
  fake::putFile("C:\\Tools\\notes.txt", "mine");
  fake::putFile("C:\\Tools\\letters\\letter.txt", "mine");
  fake::makeFolder("C:\\Tools\\inbox\\empty");
  fake::makeFolderLink("C:\\Tools\\shared", "C:\\Users\\User\\Data");
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::exists("C:\\Tools\\bin"));
  EXPECT_FALSE(fake::exists("C:\\Tools\\lib"));
  EXPECT_TRUE(fake::isFolder("C:\\Tools\\inbox\\empty"));
  EXPECT_EQ(fake::fileContent("C:\\Tools\\notes.txt"), "mine");
  EXPECT_EQ(fake::fileContent("C:\\Tools\\letters\\letter.txt"), "mine");
  EXPECT_TRUE(fake::exists("C:\\Tools\\shared"));
  expectUserFilesKept();
}

// An installation folder that is itself a link (a program folder moved to
// another drive) was marked as held: the listed files go through it, the
// link and what else is behind it stay.
TEST_F(UninstallRemoval, InstallationFolderThatIsALinkKeepsTheLink) {
  fake::makeFolderLink("C:\\App", "C:\\Users\\User\\Data");
  installed("C:\\App", kWholeFolder, "C:\\App\\main.exe\r\n");
  fake::regPut(kRecord, "FolderHeldFiles", plat::kRegDword, std::string("\1\0\0\0", 4));
  fake::putFile("C:\\App\\main.exe", "x");
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::exists("C:\\Users\\User\\Data\\main.exe"));
  EXPECT_TRUE(fake::exists("C:\\App"));
  expectUserFilesKept();
}

// An older record has no FolderHeldFiles: the whole folder goes, as before.
TEST_F(UninstallRemoval, RecordWithoutTheMarkerRemovesTheWholeFolder) {
  installed("C:\\Tools", kWholeFolder, "");
  fake::putFile("C:\\Tools\\notes.txt", "x");
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::exists("C:\\Tools\\notes.txt"));
}

// The start-menu step removes the product's folder and its parent when they
// are empty, but never the programs folder or another shell folder.
TEST_F(UninstallRemoval, StartMenuStepStopsAtTheShellsFolders) {
  const std::string programs = SMProgramsDir();
  struct Case {
    const char* menu;
    const char* removed;  // below the programs folder, "" for none
  } cases[] = {
      {"Demo", "Demo"},
      {"Vendor\\Demo", "Vendor"},
      {"Startup", ""},  // the shell's folder, empty on a new profile
      {".", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    installed("C:\\App", kListedOnly, "");
    fake::regPutString(kRecord, "ProductStartMenu", c.menu);
    fake::makeFolder(programs + "\\" + c.menu);
    fake::makeFolder(StartupDir());
    EXPECT_TRUE(uninstallProduct("Demo")) << c.menu;
    EXPECT_TRUE(fake::isFolder(programs)) << c.menu;
    EXPECT_TRUE(fake::isFolder(StartupDir())) << c.menu;
    if (*c.removed) EXPECT_FALSE(fake::exists(programs + "\\" + c.removed)) << c.menu;
  }
}

}  // namespace
