// The uninstallation run on the fake machine.
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/folder_variables.h"
#include "archive/flags.h"
#include "archive/settings.h"
#include "driver/startup.h"
#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "report/install_log.h"
#include "run/end_process.h"
#include "run/set_options.h"
#include "uninstall/entries.h"
#include "uninstall/registry_changes.h"
#include "uninstall/self_deletion.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstaller.h"

namespace {

// Flag word 1: 0x200 automatic uninstallation, 0x20000000 no background
// window (the window itself is tested with the user interface).
const char kAutomatic[] = "536871424";
// 536870912 is 0x20000000 alone, which is kAutomatic less 0x200 (536871424 - 512). The window
// stays off, but the run asks its question and reports its problems in message boxes.
const char kInteractive[] = "536870912";
// The last part, Demo, is the name the tests pass to uninstallProduct. The fake's registry calls
// take the root as a prefix of the path, unlike the plat calls, which take it as a separate
// handle.
const char kRecord[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";

// Puts a complete installed product on the fake machine: the record, the program files, the links
// and the data file. A test changes what it needs before it calls uninstallProduct. Writing
// Uninstall.DAT again replaces the list made here, so such a run no longer has the files under bin
// to delete.
class UninstallerTest : public testing::Test {
 protected:
  // The settings, options and text buffers are globals shared by the whole test program, so they
  // are put back here before the product is laid out.
  // BackupsAreFoundUnderTheProductOrTheRecordName also calls this by hand for each of its cases.
  void SetUp() override {
    settings = Settings();
    commandLineOptions = CommandLineOptions();
    errorText.clear();
    logText.clear();
    clearUninstallEntries();
    fake::regPutString(kRecord, "UninstallString", "\"C:\\App\\Data\\uninst.exe\" /u:\"Demo\"");
    fake::regPutString(kRecord, "DisplayName", "Demo Product");
    fake::regPutString(kRecord, "InstallLocation", "C:\\App");
    fake::regPutString(kRecord, "UninstallSubdir", "Data");
    // Automatic is the default for the tests; one that expects message boxes has to overwrite this
    // value with kInteractive.
    fake::regPutString(kRecord, "ProductFlags", kAutomatic);
    fake::putFile("C:\\App\\Data\\uninst.exe", "MZ");
    fake::putFile("C:\\App\\Data\\Install.LOG", "log");
    fake::putFile("C:\\App\\bin\\deep\\tool.exe", "x");
    fake::putFile("C:\\App\\bin\\main.exe", "x");
    // This file is on no list below, so it has to survive, and with it the folder keep, although
    // the listed keep\empty beside it goes.
    fake::putFile("C:\\App\\keep\\user.txt", "mine");
    fake::makeFolder("C:\\App\\keep\\empty");
    fake::putFile("C:\\Users\\User\\Start Menu\\Demo\\Demo.lnk", "l");
    fake::makeFolder("C:\\Users\\User\\Start Menu\\Other");
    // A line starting with ~ names a folder, a plain one a file. The order is deliberately
    // awkward: folders stand before the files in them, and bin before bin\deep, so deleting in
    // list order would find them still full. main.exe is listed twice, and the second attempt on a
    // file already gone must not count as a failure.
    UninstallDataInput dat;
    dat.entries =
        "~C:\\App\\bin\r\n~C:\\App\\bin\\deep\r\n~C:\\App\\keep\\empty\r\nC:\\App\\bin\\deep\\tool.exe\r\n"
        "C:\\App\\bin\\main.exe\r\nC:\\App\\bin\\main.exe\r\n"
        "C:\\Users\\User\\Start Menu\\Demo\\Demo.lnk\r\n~C:\\Users\\User\\Start Menu\\Demo\r\n";
    // Text 58 goes in front of the path of a file that could not be deleted, giving "Not removed:
    // C:\App\bin\main.exe". The locked-file test looks for exactly that in errorText.
    setNumberedText(dat.strings, 58, "Not removed:");
    setNumberedText(dat.strings, 10, "Problems:\r\n%s");
    dataText = uninstallDataText(dat);
    fake::putFile("C:\\App\\Data\\Uninstall.DAT", dataText);
  }
  // The data file as SetUp wrote it, kept so that a refused run can be shown to have left the file
  // unchanged byte for byte. It does not follow when a test writes a data file of its own.
  std::string dataText;
};

TEST_F(UninstallerTest, RemovesFilesAndFoldersUpToTheFirstNonEmptyParent) {
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_EQ(errorText, "");
  EXPECT_FALSE(fake::exists("C:\\App\\bin"));
  EXPECT_FALSE(fake::exists("C:\\App\\keep\\empty"));
  EXPECT_TRUE(fake::exists("C:\\App\\keep\\user.txt"));  // the user's file stops the walk
  // Neither the log nor the data file is among the entries; the uninstaller has to remove these
  // two by itself at a clean end.
  EXPECT_FALSE(fake::exists("C:\\App\\Data\\Install.LOG"));
  EXPECT_FALSE(fake::exists("C:\\App\\Data\\Uninstall.DAT"));
  EXPECT_FALSE(fake::exists("C:\\Users\\User\\Start Menu\\Demo"));
  EXPECT_TRUE(fake::exists("C:\\Users\\User\\Start Menu\\Other"));  // parent not empty
  EXPECT_TRUE(fake::exists("C:\\App"));  // the installation folder itself is not walked into
  EXPECT_FALSE(fake::regKeyExists(kRecord));
  EXPECT_TRUE(fake::messageBoxes().empty());  // automatic mode asks and tells nothing
}

// A link folder on the desktop goes, the (then empty) desktop itself stays.
TEST_F(UninstallerTest, FolderWalkStopsAtTheShellsFolders) {
  const std::string desktop = DesktopDir();
  // With an empty desktop path the entries below would name \Tools at the root, and the test would
  // say nothing about the shell's folders.
  ASSERT_FALSE(desktop.empty());
  fake::putFile(desktop + "\\Tools\\Manual.lnk", "l");
  UninstallDataInput dat;
  dat.entries = desktop + "\\Tools\\Manual.lnk\r\n~" + desktop + "\\Tools\r\n";
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::exists(desktop + "\\Tools"));
  EXPECT_TRUE(fake::exists(desktop));
}

// Two runs in one test: the first must fail on one file, do the rest and write down what is left;
// the second has to finish from that shortened list alone.
TEST_F(UninstallerTest, LockedFileStaysIsReportedAndASecondRunFinishes) {
  fake::regPutString(kRecord, "ProductFlags", kInteractive);
  // Share mode 0 lets nobody else open or delete the file while the handle is held. It is released
  // further down, before the second run.
  plat::Handle held = fake::holdOpen("C:\\App\\bin\\main.exe", 0);
  EXPECT_FALSE(uninstallProduct("Demo"));
  EXPECT_TRUE(fake::exists("C:\\App\\bin\\main.exe"));
  // The folder deep and its tool.exe are gone although main.exe failed: one failure does not stop
  // the work on the other entries.
  EXPECT_FALSE(fake::exists("C:\\App\\bin\\deep"));
  EXPECT_NE(errorText.find("Not removed: C:\\App\\bin\\main.exe\r\n"), std::string::npos);
  ASSERT_EQ(fake::messageBoxes().size(), 2u);  // the question, then the problem report
  EXPECT_NE(fake::messageBoxes()[1].text.find("C:\\App\\bin\\main.exe"), std::string::npos);
  // The record has to outlive a failed run, since the second run finds the product through it.
  EXPECT_TRUE(fake::regKeyExists(kRecord));
  // The data file was rewritten with the leftovers. Of three folders under C:\App just bin
  // remains, because deep and keep\empty could be removed.
  UninstallContent left = parseUninstallData(fake::fileContent("C:\\App\\Data\\Uninstall.DAT"));
  // Listed twice, failed twice; the folder that still holds it stays listed.
  EXPECT_EQ(left.files, (std::vector<std::string>{"C:\\App\\bin\\main.exe", "C:\\App\\bin\\main.exe"}));
  EXPECT_EQ(left.folders, std::vector<std::string>{"C:\\App\\bin"});
  // The texts are carried over into the rewritten file, so that a later run can still word its
  // messages.
  ASSERT_NE(numberedText(left.strings, 58), nullptr);
  EXPECT_EQ(*numberedText(left.strings, 58), "Not removed:");

  fake::release(held);
  // errorText still holds the first run's report. It is emptied so that the second run starts
  // without an old error.
  errorText.clear();
  fake::regPutString(kRecord, "ProductFlags", kAutomatic);
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::exists("C:\\App\\bin"));
  EXPECT_FALSE(fake::regKeyExists(kRecord));
}

// Without an installation folder the run has to stop before its first deletion, which is why a
// program file, the data file and the record are all checked.
TEST_F(UninstallerTest, RefusesWithoutInstallLocationAndChangesNothing) {
  // The value is present but empty, which has to be refused just like a location that cannot be
  // used.
  fake::regPutString(kRecord, "InstallLocation", "");
  EXPECT_FALSE(uninstallProduct("Demo"));
  EXPECT_TRUE(fake::exists("C:\\App\\bin\\main.exe"));
  EXPECT_EQ(fake::fileContent("C:\\App\\Data\\Uninstall.DAT"), dataText);
  EXPECT_TRUE(fake::regKeyExists(kRecord));
}

TEST_F(UninstallerTest, UnknownProductIsRefused) {
  EXPECT_FALSE(uninstallProduct("Nothing"));
  EXPECT_TRUE(fake::exists("C:\\App\\bin\\main.exe"));
}

// Four files cover the cases: a count of 3 drops to 2 and the file stays; a count of 1 runs out,
// so value and file go; a path ending in a blank keeps its file; a file without a count is left
// alone.
TEST_F(UninstallerTest, SharedFileCountsAreReleased) {
  const char* counts = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  // regPut takes raw bytes, so the number is copied as it lies in memory: four bytes, in the
  // machine's own byte order. The same helper makes the expected value, so both sides agree.
  auto dword = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  fake::regPut(counts, "C:\\Common\\three.dll", plat::kRegDword, dword(3));
  fake::regPut(counts, "C:\\Common\\one.dll", plat::kRegDword, dword(1));
  fake::regPut(counts, "C:\\Common\\kept.dll", plat::kRegDword, dword(1));
  for (const char* f : {"three", "one", "kept", "nocount"}) fake::putFile(std::string("C:\\Common\\") + f + ".dll", "d");
  // The list is made of quoted paths separated by semicolons. The blank in "kept.dll " is inside
  // the quotes and so belongs to the entry; trimming the paths while splitting would lose the
  // marker and delete the file.
  fake::regPutString(kRecord, "SharedFiles",
                     "\"C:\\Common\\three.dll\";\"C:\\Common\\one.dll\";\"C:\\Common\\kept.dll \";"
                     "\"C:\\Common\\nocount.dll\"");
  EXPECT_TRUE(uninstallProduct("Demo"));
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue(counts, "C:\\Common\\three.dll", &type, &data));
  EXPECT_EQ(data, dword(2));
  EXPECT_TRUE(fake::exists("C:\\Common\\three.dll"));
  EXPECT_FALSE(fake::regValue(counts, "C:\\Common\\one.dll", &type, &data));
  EXPECT_FALSE(fake::exists("C:\\Common\\one.dll"));
  EXPECT_TRUE(fake::exists("C:\\Common\\kept.dll"));     // blank marker: stays
  EXPECT_TRUE(fake::exists("C:\\Common\\nocount.dll"));  // never counted: never deleted
}

// Two extensions are undone in one run: .old has a backup of its earlier type, .new has none
// because the product created it.
TEST_F(UninstallerTest, AssociationsGetTheirBackupsBack) {
  fake::regPutString("HKCR\\.old", "", "DemoFile");
  fake::regPutString("HKCR\\.old", "Demo Product Backup", "txtfile");
  fake::regPutString("HKCR\\DemoFile\\shell\\open\\command", "", "demo.exe %1");
  fake::regPutString("HKCR\\.new", "", "NewFile");
  fake::regPutString("HKCR\\NewFile\\DefaultIcon", "", "demo.exe,1");
  fake::regPutString("HKCR\\NewFile\\shell\\open\\command", "", "demo.exe %1");
  UninstallDataInput dat;
  // A line holds the extension, the type and the verb, joined by ~!~. The backups are not in the
  // line; they are looked up in the registry.
  dat.associationLines = ".old~!~DemoFile~!~open\r\n.new~!~NewFile~!~open\r\n";
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  EXPECT_TRUE(uninstallProduct("Demo"));
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKCR\\.old", "", &type, &data));
  EXPECT_EQ(data, "txtfile");
  // The backup value has to go once it is restored, otherwise the product would leave a trace in a
  // key that is not its own.
  EXPECT_FALSE(fake::regValue("HKCR\\.old", "Demo Product Backup", &type, &data));
  EXPECT_TRUE(fake::regKeyExists("HKCR\\.old"));  // it had a type before: kept
  EXPECT_FALSE(fake::regKeyExists("HKCR\\DemoFile"));
  EXPECT_FALSE(fake::regKeyExists("HKCR\\NewFile"));
  EXPECT_FALSE(fake::regKeyExists("HKCR\\.new"));
}

// Backups are found under the product's name (older installations) and
// under the record's key, also when the record lost its DisplayName.
TEST_F(UninstallerTest, BackupsAreFoundUnderTheProductOrTheRecordName) {
  // One combination of the record's DisplayName and the name under which the earlier type was
  // saved. "Demo Product Backup" comes from the display name, "Demo Backup" from the record's key.
  struct Case {
    const char* displayName;  // nullptr: the value is missing
    const char* backupName;
  };
  const Case cases[] = {{"Demo Product", "Demo Product Backup"},
                        {"Demo Product", "Demo Backup"},
                        {nullptr, "Demo Backup"},
                        {"", "Demo Backup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.displayName ? c.displayName : "<missing>") + " / " + c.backupName);
    // The case before ended with a clean uninstallation, so its record and files are gone. The
    // machine is emptied and the product installed afresh, which keeps the cases independent of
    // each other.
    fake::reset();
    errorText.clear();
    SetUp();
    if (c.displayName) {
      fake::regPutString(kRecord, "DisplayName", c.displayName);
    } else {
      // SetUp has already written a DisplayName, so a missing one takes a real deletion. An empty
      // text would not do, as that is the separate fourth case.
      plat::KeyHandle record = 0;
      ASSERT_EQ(plat::regOpenKeyEx(plat::kHkeyLocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo",
                                   plat::kKeyAllAccess, &record),
                0);
      plat::regDeleteValue(record, "DisplayName");
      plat::regCloseKey(record);
    }
    fake::regPutString("HKCR\\.old", "", "DemoFile");
    fake::regPutString("HKCR\\.old", c.backupName, "txtfile");
    fake::regPutString("HKCR\\DemoFile\\shell\\open\\command", "", "demo.exe %1");
    UninstallDataInput dat;
    dat.associationLines = ".old~!~DemoFile~!~open\r\n";
    fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
    EXPECT_TRUE(uninstallProduct("Demo")) << errorText;
    std::string data;
    ASSERT_TRUE(fake::regValue("HKCR\\.old", "", nullptr, &data));
    EXPECT_EQ(data, "txtfile");
    EXPECT_FALSE(fake::regValue("HKCR\\.old", c.backupName, nullptr, nullptr));
    EXPECT_FALSE(fake::regKeyExists("HKCR\\DemoFile"));
  }
}

// The product's type goes; an extension key without a backup is only
// unlinked from it, and only when it still names it: an extension the
// installation could not change, or that another program has taken over
// since, stays whole, and what else an extension key holds stays too.
TEST_F(UninstallerTest, ExtensionKeysAreOnlyUnlinkedFromTheProductsType) {
  fake::regPutString("HKCR\\.other", "", "OtherApp.Document");
  fake::regPutString("HKCR\\.shared", "", "DemoShared");
  fake::regPutString("HKCR\\.shared", "Content Type", "text/plain");
  fake::regPutString("HKCR\\.shared\\ShellNew", "NullFile", "");
  fake::regPutString("HKCR\\.own", "", "demoown");  // letter case does not matter
  for (const char* type : {"DemoOther", "DemoShared", "DemoOwn"})
    fake::regPutString(std::string("HKCR\\") + type + "\\shell\\open\\command", "", "demo.exe %1");
  UninstallDataInput dat;
  dat.associationLines = ".other~!~DemoOther~!~open\r\n.shared~!~DemoShared~!~open\r\n.own~!~DemoOwn~!~open\r\n";
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  EXPECT_TRUE(uninstallProduct("Demo")) << errorText;
  for (const char* type : {"HKCR\\DemoOther", "HKCR\\DemoShared", "HKCR\\DemoOwn"})
    EXPECT_FALSE(fake::regKeyExists(type)) << type;
  std::string data;
  // Comparing the default value with the type in the association line is what saves this one:
  // OtherApp.Document is not DemoOther, so the link is not ours to cut.
  ASSERT_TRUE(fake::regValue("HKCR\\.other", "", nullptr, &data));
  EXPECT_EQ(data, "OtherApp.Document");
  EXPECT_FALSE(fake::regValue("HKCR\\.shared", "", nullptr, &data));
  ASSERT_TRUE(fake::regValue("HKCR\\.shared", "Content Type", nullptr, &data));
  EXPECT_EQ(data, "text/plain");
  EXPECT_TRUE(fake::regKeyExists("HKCR\\.shared\\ShellNew"));
  // Once its default value is gone this key is empty and is removed, while .shared stays for its
  // Content Type and its ShellNew subkey.
  EXPECT_FALSE(fake::regKeyExists("HKCR\\.own"));
}

// A verb of an existing type that the product took over gets its command
// and its menu text back, and the type keeps the verb.
TEST_F(UninstallerTest, ExistingVerbGetsItsCommandAndMenuTextBack) {
  // The verb key and its command key each carry a backup of their own, since the menu text and the
  // command are default values of two different keys. Restoring one does not restore the other.
  fake::regPutString("HKCR\\.doc", "", "DocFile");
  fake::regPutString("HKCR\\DocFile", "", "Document");
  fake::regPutString("HKCR\\DocFile\\shell\\open", "", "&Open with Demo");
  fake::regPutString("HKCR\\DocFile\\shell\\open", "Demo Product Backup", "&Read");
  fake::regPutString("HKCR\\DocFile\\shell\\open\\command", "", "demo.exe %1");
  fake::regPutString("HKCR\\DocFile\\shell\\open\\command", "Demo Product Backup", "reader.exe %1");
  UninstallDataInput dat;
  dat.associationLines = ".doc~!~DocFile~!~open\r\n";
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  EXPECT_TRUE(uninstallProduct("Demo"));
  std::string data;
  ASSERT_TRUE(fake::regValue("HKCR\\DocFile\\shell\\open", "", nullptr, &data));
  EXPECT_EQ(data, "&Read");
  EXPECT_FALSE(fake::regValue("HKCR\\DocFile\\shell\\open", "Demo Product Backup", nullptr, nullptr));
  ASSERT_TRUE(fake::regValue("HKCR\\DocFile\\shell\\open\\command", "", nullptr, &data));
  EXPECT_EQ(data, "reader.exe %1");
}

// What the installation wrote without backups (a description, a default
// verb) goes with its keys; a type whose description had a backup keeps it.
TEST_F(UninstallerTest, DefaultsWrittenWithoutBackupDoNotKeepTheKeys) {
  // MineDoc has a description, a default verb and a menu text, none with a backup. If these values
  // counted as foreign content, the type's key would be kept for good.
  fake::regPutString("HKCR\\.mine", "", "MineDoc");
  fake::regPutString("HKCR\\MineDoc", "", "Mine document");
  fake::regPutString("HKCR\\MineDoc\\shell", "", "open");
  fake::regPutString("HKCR\\MineDoc\\shell\\open", "", "&Open");
  fake::regPutString("HKCR\\MineDoc\\shell\\open\\command", "", "mine.exe %1");
  fake::regPutString("HKCR\\.theirs", "", "TheirDoc");
  fake::regPutString("HKCR\\TheirDoc", "", "Our text");
  fake::regPutString("HKCR\\TheirDoc", "Demo Product Backup", "Their document");
  fake::regPutString("HKCR\\TheirDoc\\shell\\open\\command", "", "mine.exe %1");
  UninstallDataInput dat;
  dat.associationLines = ".mine~!~MineDoc~!~open\r\n.theirs~!~TheirDoc~!~open\r\n";
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::regKeyExists("HKCR\\MineDoc"));
  EXPECT_FALSE(fake::regKeyExists("HKCR\\.mine"));
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKCR\\TheirDoc", "", &type, &data));
  EXPECT_EQ(data, "Their document");
  // The description of TheirDoc is given back, but its open command had no backup, so the verb
  // goes and the then empty shell key with it. The type itself remains, and so does the extension
  // key naming it.
  EXPECT_FALSE(fake::regKeyExists("HKCR\\TheirDoc\\shell"));
  EXPECT_TRUE(fake::regKeyExists("HKCR\\.theirs"));
}

// ProductRegistry is taken below Software in both HKLM and HKCU. In HKLM nothing but Demo is under
// Vendor, so Vendor goes too; in HKCU the key Other keeps it.
TEST_F(UninstallerTest, ProductKeyAndEmptyParentsGo) {
  fake::regPutString("HKLM\\Software\\Vendor\\Demo\\Sub", "v", "1");
  fake::regPutString("HKCU\\Software\\Vendor\\Other", "v", "1");
  fake::regPutString("HKCU\\Software\\Vendor\\Demo", "v", "1");
  fake::regPutString(kRecord, "ProductRegistry", "Vendor\\Demo");
  EXPECT_TRUE(uninstallProduct("Demo"));
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Vendor"));
  EXPECT_FALSE(fake::regKeyExists("HKCU\\Software\\Vendor\\Demo"));
  EXPECT_TRUE(fake::regKeyExists("HKCU\\Software\\Vendor\\Other"));
}

// Key paths from the record that are empty or have empty parts are never
// opened: each would reach HKEY_CLASSES_ROOT itself, a whole type or the
// whole Software key.
TEST_F(UninstallerTest, KeyPathsThatWouldWidenADeletionAreRefused) {
  fake::regPutString("HKCR\\.txt", "", "txtfile");
  fake::regPutString("HKCR\\txtfile\\shell\\open\\command", "", "notepad.exe %1");
  fake::regPutString("HKLM\\Software\\Other", "v", "1");
  fake::regPutString("HKCU\\Software\\Other", "v", "1");
  fake::regPutString(kRecord, "ProductRegistry", "\\");
  // Whole branches are dumped before and after, so that a single lost value shows up, not just a
  // missing key.
  const std::string before = fake::regDump("HKCR") + fake::regDump("HKLM\\Software\\Other") +
                             fake::regDump("HKCU\\Software\\Other");
  UninstallDataInput dat;
  // The entries starting with ! are key paths. They cover nothing at all, blanks, a lone
  // backslash, one at the end, one at the start and a doubled one, each of which leaves an empty
  // part when the path is split.
  dat.entries = "!\r\n!   \r\n!\\\r\n!txtfile\\\r\n!\\txtfile\r\n!txtfile\\\\shell\r\n";
  dat.associationLines =
      ".txt~!~\\~!~open\r\n\\~!~txtfile~!~open\r\n.txt~!~txtfile\\~!~open~!~TtSsVvCc\r\n"
      ".txt~!~txtfile~!~open\\~!~VvCc\r\n";
  fake::regPutString(kRecord, "RegistryChanges", "key HKLM x\r\nkey HKCU x536F6674776172655C\r\n");
  fake::putFile("C:\\App\\Data\\Uninstall.DAT", uninstallDataText(dat));
  // The bad paths are skipped without an error: the run still ends clean, so a damaged line does
  // not keep the product from being uninstalled.
  EXPECT_TRUE(uninstallProduct("Demo")) << errorText;
  EXPECT_EQ(fake::regDump("HKCR") + fake::regDump("HKLM\\Software\\Other") + fake::regDump("HKCU\\Software\\Other"),
            before);
}

// An empty product name would name the Uninstall key itself, whose deletion
// at the clean end would take every product's record.
TEST_F(UninstallerTest, EmptyProductNameIsRefused) {
  // "Demo\" is the subtle one: the registry may take it for the existing record Demo, so it has to
  // be refused for its form and not for a missing key.
  for (const char* name : {"", " ", "\\", "Demo\\"}) {
    EXPECT_FALSE(uninstallProduct(name)) << name;
    EXPECT_TRUE(fake::regKeyExists(kRecord)) << name;
  }
}

// The record's RegistryChanges lines: a value written over another
// program's gets its data and type back, one that was new goes with its key,
// and a font file of ours registered under another's name is unloaded and
// deleted while the registration is given back.
TEST_F(UninstallerTest, RegistryChangesAreUndone) {
  // The registry is first set as the installation would leave it, then the states before it are
  // recorded with the installer's own functions. The test thus covers writing the lines and
  // reading them back.
  const char kFonts[] = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
  fake::regPutString("HKLM\\Software\\Other", "Path", "ours");
  fake::regPutString("HKLM\\Software\\Other\\New", "V", "ours");
  fake::regPutString(kFonts, "Sans (TrueType)", "Demo.ttf");
  fake::putFile("C:\\Windows\\Fonts\\Demo.ttf", "ours");
  // The record functions add their lines to this global list, so leftovers of an earlier test
  // would end up in the record.
  registryChangeLines.clear();
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other", "Path", RegistryValue{true, plat::kRegExpandSz, "%x%"});
  recordCreatedKey(plat::kHkeyLocalMachine, "Software\\Other\\New");
  // A default RegistryValue means that the value did not exist. Undoing it is a deletion, after
  // which the recorded new key is empty and can go.
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other\\New", "V", RegistryValue());
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                    "Sans (TrueType)", RegistryValue{true, plat::kRegSz, "Other.ttf"});
  recordFontFile("Demo.ttf");
  fake::regPutString(kRecord, "RegistryChanges", registryChangeLines);
  // From here the lines exist just in the product's record, so what the run undoes must have been
  // read from there.
  registryChangeLines.clear();
  EXPECT_TRUE(uninstallProduct("Demo")) << errorText;
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Other", "Path", &type, &data));
  // The type is checked as well as the data: the value was overwritten as plain text, and giving
  // back %x% without its expandable type would stop programs from expanding it.
  EXPECT_EQ(type, plat::kRegExpandSz);
  EXPECT_EQ(data, "%x%");
  EXPECT_FALSE(fake::regKeyExists("HKLM\\Software\\Other\\New"));
  ASSERT_TRUE(fake::regValue(kFonts, "Sans (TrueType)", nullptr, &data));
  EXPECT_EQ(data, "Other.ttf");
  EXPECT_FALSE(fake::exists("C:\\Windows\\Fonts\\Demo.ttf"));
  const auto& calls = fake::systemCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "removeFontResource Demo.ttf"), calls.end());
}

// A change that cannot be undone stays in the record, with the error that
// keeps the record, and a later run puts it back; the others are done once.
TEST_F(UninstallerTest, RegistryChangesNotUndoneStayForTheNextRun) {
  fake::regPutString("HKLM\\Software\\Other", "Path", "ours");
  fake::regPutString("HKLM\\Software\\Other", "Mine", "ours");
  registryChangeLines.clear();
  // The length 4 counts the three characters and the terminator. Without it the string would end
  // at the zero, and the test would miss a restore that drops the terminator.
  const RegistryValue theirs{true, plat::kRegExpandSz, std::string("%x%\0", 4)};
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other", "Path", theirs);
  recordValueBefore(plat::kHkeyLocalMachine, "Software\\Other", "Mine", RegistryValue());
  // Path was recorded first, so its line is the first of the list. It is the one made to fail
  // below, and the one expected to be left in the record.
  const std::string failing = registryChangeList(registryChangeLines)[0];
  fake::regPutString(kRecord, "RegistryChanges", registryChangeLines);
  registryChangeLines.clear();
  // Just the write of Path is refused. Mine is undone by a deletion and is not affected, which
  // shows that the remaining changes are still carried out.
  fake::failOn("regSetValueEx", "Software\\Other\\Path", plat::kErrorAccessDenied);
  EXPECT_FALSE(uninstallProduct("Demo"));
  EXPECT_NE(errorText.find("REGISTRY ERROR:"), std::string::npos) << errorText;
  std::string left;
  ASSERT_TRUE(fake::regValue(kRecord, "RegistryChanges", nullptr, &left));
  EXPECT_EQ(left, failing + "\r\n" + '\0');  // a text, stored with its terminator
  EXPECT_FALSE(fake::regValue("HKLM\\Software\\Other", "Mine", nullptr, nullptr));
  fake::clearFailures();
  errorText.clear();
  // The second run has the one remaining line to work on. With the failure lifted it restores
  // Path, and the record can go at last.
  EXPECT_TRUE(uninstallProduct("Demo")) << errorText;
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKLM\\Software\\Other", "Path", &type, &data));
  EXPECT_EQ(type, theirs.type);
  EXPECT_EQ(data, theirs.data);
  EXPECT_FALSE(fake::regKeyExists(kRecord));
}

// The uninstaller as started from the command line; returns its exit code.
int runUninstaller(const std::string& switches) {
  fake::machine().moduleFileName = "C:\\App\\Data\\uninst.exe";
  fake::machine().commandLine = "\"C:\\App\\Data\\uninst.exe\" " + switches;
  // As at the start of a process.
  noteRunOutcome(RunOutcome::Failed);
  useStandardExitCodes(false);
  try {
    runStub();
  } catch (const fake::ProcessExit& exit) {
    return static_cast<int>(exit.code);
  }
  return -1;
}

std::string recordFlags(std::uint32_t word1, std::uint32_t word2) {
  return std::to_string(static_cast<std::int64_t>(std::uint64_t{word2} << 32 | word1));
}

// A refusal to start never waits for a box that nobody in an unattended
// run would close, whether /a or the record's own flag asks for automatic
// mode: the reason goes to standard error and the exit code tells the
// failure. Outside automatic mode, and when the record asks for error
// boxes in automatic mode too, the box is shown as before.
TEST_F(UninstallerTest, RefusalsInAutomaticModeShowNoBox) {
  const std::uint32_t quiet = kWord1NoBackgroundWindow;
  const std::uint32_t automatic = quiet | kWord1AutomaticUninstall;
  const char kDenied[] = "Permission denied.  Please login with an administrator account before uninstalling.";
  struct Case {
    const char* name;
    const char* switches;
    std::uint32_t word1, word2;
    bool notAdministrator, blankLocation, recordUnwritable;
    bool box;
    int exitCode;
    std::string message;
  } cases[] = {
      {"not an administrator, /a", "/a /u:\"Demo\"", quiet, 0, true, false, false, false, 1, kDenied},
      {"not an administrator, the record's flag", "/u:\"Demo\"", automatic, 0, true, false, false, false, 1, kDenied},
      {"not an administrator, standard exit codes", "/u:\"Demo\"", automatic, kWord2StandardExitCodes, true, false,
       false, false, 1603, kDenied},
      {"not an administrator, watched", "/u:\"Demo\"", quiet, 0, true, false, false, true, 1, kDenied},
      {"not an administrator, boxes asked for", "/a /u:\"Demo\"", quiet, kWord2ErrorsInAutomaticMode, true, false,
       false, true, 1, kDenied},
      {"no such product, /a", "/a /u:\"Nothing\"", quiet, 0, false, false, false, false, 1,
       "No product named 'Nothing' is installed."},
      {"record not writable, /a", "/a /u:\"Demo\"", quiet, 0, false, false, true, false, 1,
       "Unable to access the uninstall information for:\r\n\r\n\r\nThe uninstallation cannot be performed."},
      {"record corrupt, standard exit codes", "/u:\"Demo\"", automatic, kWord2StandardExitCodes, false, true, false,
       false, 1603, "The uninstall information for Demo Product is corrupt.\r\n\r\nThe uninstallation cannot be performed."},
      {"record corrupt, watched", "/u:\"Demo\"", quiet, 0, false, true, false, true, 1,
       "The uninstall information for Demo Product is corrupt.\r\n\r\nThe uninstallation cannot be performed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    SetUp();
    fake::regPutString(kRecord, "ProductFlags", recordFlags(c.word1, c.word2));
    if (c.blankLocation) fake::regPutString(kRecord, "InstallLocation", "");
    if (c.notAdministrator) fake::denyRegistryWrites("HKLM");
    // The first open, for all access, passes; the one for writing values fails.
    if (c.recordUnwritable) fake::failOn("regOpenKeyEx", "Uninstall\\Demo", 1, -1, 1);
    EXPECT_EQ(runUninstaller(c.switches), c.exitCode);
    if (c.box) {
      ASSERT_EQ(fake::messageBoxes().size(), 1u);
      EXPECT_EQ(fake::messageBoxes()[0].text, c.message);
      EXPECT_EQ(fake::machine().standardError, "");
    } else {
      EXPECT_TRUE(fake::messageBoxes().empty()) << fake::messageBoxes()[0].text;
      EXPECT_EQ(fake::machine().standardError, c.message + "\r\n");
    }
    EXPECT_TRUE(fake::exists("C:\\App\\bin\\main.exe"));  // nothing was changed
  }
}

// Every question and notice of a run waits for an answer that nobody gives
// in automatic mode: the fonts and shared-file questions, the PATH notice,
// the problem report, the restart question. None is asked; the exit code
// tells the outcome.
TEST_F(UninstallerTest, AutomaticRunsAskAndTellNothing) {
  const char* counts = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  const std::uint32_t word1 = kWord1NoBackgroundWindow | kWord1AutomaticUninstall | kWord1AskBeforeFontRemoval |
                              kWord1AskBeforeSharedRemoval | kWord1AddToPath;
  const std::uint32_t word2 = kWord2RestartAfterUninstall | kWord2StandardExitCodes;
  struct Case {
    const char* name;
    bool fileHeld;
    int exitCode;
    bool restarted;
  } cases[] = {
      {"clean run", false, 3010, true},
      {"a file stays", true, 1603, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    SetUp();
    fake::regPutString(kRecord, "ProductFlags", recordFlags(word1, word2));
    fake::regPutString(kRecord, "ProductFonts", "\"Demo Sans\" \"demo.ttf\" ");
    fake::putFile("C:\\Windows\\Fonts\\demo.ttf", "font");
    fake::regPut(counts, "C:\\Common\\one.dll", plat::kRegDword, std::string("\x01\0\0\0", 4));
    fake::putFile("C:\\Common\\one.dll", "d");
    fake::regPutString(kRecord, "SharedFiles", "\"C:\\Common\\one.dll\"");
    plat::Handle held = c.fileHeld ? fake::holdOpen("C:\\App\\bin\\main.exe", 0) : plat::kInvalidHandle;
    EXPECT_EQ(runUninstaller("/u:\"Demo\""), c.exitCode);
    EXPECT_TRUE(fake::messageBoxes().empty()) << fake::messageBoxes()[0].text;
    EXPECT_FALSE(fake::exists("C:\\Windows\\Fonts\\demo.ttf"));
    EXPECT_FALSE(fake::exists("C:\\Common\\one.dll"));
    const auto& calls = fake::systemCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "exitWindowsEx 0x12") != calls.end(), c.restarted);
    if (c.fileHeld) fake::release(held);
  }
}

// The running program cannot be deleted, so the batch repeats del until the file is gone. Then rd
// removes the folders, the inner one first; without /s it fails on a folder that still holds
// something, which protects the user's files. The batch deletes itself last, as nothing after that
// line could be read.
TEST(SelfDeletion, BatchTextLoopsRemovesFoldersAndItself) {
  EXPECT_EQ(selfDeletionBatch("C:\\App\\Data\\u.exe", "C:\\App", "Data", "C:\\Temp\\SGT1.bat"),
            ":Repeat\r\ndel \"C:\\App\\Data\\u.exe\"\r\nif exist \"C:\\App\\Data\\u.exe\" goto Repeat\r\n"
            "rd \"C:\\App\\Data\"\r\nrd \"C:\\App\"\r\ndel \"C:\\Temp\\SGT1.bat\"\r\n");
  // With no subfolder there is a single rd line. A second one built from the empty name would name
  // the installation folder again.
  EXPECT_EQ(selfDeletionBatch("C:\\App\\u.exe", "C:\\App", "", "C:\\Temp\\b.bat"),
            ":Repeat\r\ndel \"C:\\App\\u.exe\"\r\nif exist \"C:\\App\\u.exe\" goto Repeat\r\n"
            "rd \"C:\\App\"\r\ndel \"C:\\Temp\\b.bat\"\r\n");
}

TEST(SelfDeletion, WritesANewBatchInTheTemporaryFolderAndStartsIt) {
  settings = Settings();
  installDir = "C:\\App";
  EXPECT_EQ(scheduleSelfDeletion(), 0);
  EXPECT_FALSE(fake::exists("C:\\delunins.bat"));
  // The start is asserted before its first element is used, because the reference below would
  // otherwise point into an empty list.
  ASSERT_EQ(fake::processStarts().size(), 1u);
  const std::string& command = fake::processStarts()[0].commandLine;
  std::size_t at = command.find("C:\\Temp\\");
  ASSERT_NE(at, std::string::npos) << command;
  // The command line ends in the batch path and two quotes, so the length is what follows the
  // start of the path, less 2.
  std::string batch = command.substr(at, command.size() - at - 2);  // without the two closing quotes
  // The processor strips the outer pair of quotes after /c and leaves the inner pair around the
  // path, so a path with blanks holds together. /v:off keeps an exclamation mark in a path from
  // being taken as a variable.
  EXPECT_NE(command.find("\" /v:off /c \"\""), std::string::npos);
  std::string text = fake::fileContent(batch);
  // Nine characters are the label's seven and the line end's two.
  EXPECT_EQ(text.substr(0, 9), ":Repeat\r\n");
  EXPECT_NE(text.find("del \"" + batch + "\"\r\n"), std::string::npos);
}

TEST(SelfDeletion, UnstartableProcessorGivesTwo) {
  settings = Settings();
  // The next process start is scripted to fail with 2, and that number has to come back unchanged
  // to the caller.
  fake::scriptProcess({"", 2, 0, 0, nullptr});
  EXPECT_EQ(scheduleSelfDeletion(), 2);
}

}  // namespace
