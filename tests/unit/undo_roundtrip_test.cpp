// Install, then uninstall, over a machine that already holds another
// program's state: associations, font registrations and the author's
// registry entries. Afterwards every key and value is as it was before
// (data and type), and nothing of ours is left.
#include <algorithm>
#include <functional>
#include <sstream>

#include "actions/registry_entry.h"
#include "platform/registry.h"
#include "tests/unit/actions_fixture.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_phases.h"

namespace {

const char kFontsKey[] = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// Ends in a backslash so that a file name can be appended as it is.
const char kFontDir[] = "C:\\Windows\\Fonts\\";

// The keys and values below the roots, one "key | value" line each, in
// sorted order: a value given back may stand at another place in its key.
std::string state() {
  std::vector<std::string> lines;
  // Only what lies below these three roots is compared; a change elsewhere in the registry would
  // go unnoticed.
  for (const char* root : {"HKCR", "HKLM\\Software", "HKCU\\Software"}) {
    std::istringstream dump(fake::regDump(root));
    std::string line, key;
    while (std::getline(dump, line)) {
      // The dump indents values by two spaces below their key. rfind from position 0 matches only
      // at the start of the line, so spaces inside a key name do not turn it into a value.
      if (line.rfind("  ", 0) == 0) {
        lines.push_back(key + " |" + line);
      } else {
        // Remembered for the value lines that follow: sorting would otherwise part them from their
        // key. The key also gets a line of its own, so an empty key left behind still counts as a
        // difference.
        key = line;
        lines.push_back(key);
      }
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Another program's text type: an expandable icon and command, a verb
// without a menu text of its own, a second verb.
// A text as Windows programs store it: with its terminating zero.
void putText(const std::string& key, const std::string& name, const std::string& text) {
  // Adding the zero to the string makes it part of the stored data: "txtfile" is written as 8
  // bytes.
  fake::regPut(key, name, plat::kRegSz, text + '\0');
}

// The texts put by putText carry a terminator, the expandable ones do not, so a round trip over
// this type covers both stored forms. The print verb is there to show that undoing our own verb
// leaves its neighbours alone.
void otherProgramsTextType() {
  putText("HKCR\\.txt", "", "txtfile");
  putText("HKCR\\.txt", "Content Type", "text/plain");
  putText("HKCR\\txtfile", "", "Text Document");
  fake::regPut("HKCR\\txtfile\\DefaultIcon", "", plat::kRegExpandSz, "%SystemRoot%\\system32\\imageres.dll,-102");
  fake::regPut("HKCR\\txtfile\\shell\\open\\command", "", plat::kRegExpandSz, "%SystemRoot%\\notepad.exe %1");
  fake::regPut("HKCR\\txtfile\\shell\\print\\command", "", plat::kRegExpandSz, "%SystemRoot%\\notepad.exe /p %1");
}

// Each test records state(), installs through the real registration functions, calls uninstall()
// and compares state() again. The undo works from the lists that the registration left in
// associationLines, fontList and registryChangeLines, so a change missing from them stays behind
// and shows up in the comparison.
class UndoRoundTrip : public ActionsTest {
 protected:
  // What the uninstaller reads back: the association lines as Uninstall.DAT
  // carries them, the other lists as the record does.
  void uninstall() {
    // Only the association lines go through the text of the data file and its parser, which also
    // tests that they survive being written and read. The font and registry lists are taken
    // straight from memory.
    UninstallDataInput input;
    input.associationLines = associationLines;
    UninstallContent content = parseUninstallData(uninstallDataText(input));
    undoAssociations(content.associations, associationBackupNames(productName, productName));
    removeFonts(fontList, false);
    undoRegistryChanges(registryChangeList(registryChangeLines));
  }
};

// A second installation over the first, as an upgrade changes it.
using Change = std::function<void(std::vector<FileAssociation>&)>;
// Does nothing, but is not null: the test below takes it as a request to install the same records
// a second time.
const Change kSame = [](std::vector<FileAssociation>&) {};
// A new executable and installation folder: command, icon and description differ.
const Change kUpgraded = [](std::vector<FileAssociation>& records) {
  // Extension, type name and verb stay the same, so the second installation meets the keys of the
  // first one and has to recognise the old values there as ours.
  for (FileAssociation& a : records) {
    a.Command = "%InstallDir%\\demo2.exe \"%1\"";
    // A record without an icon stays without one, so the upgrade does not add a value that the
    // first installation never wrote.
    if (!a.Icon.empty()) a.Icon = "j.ico";
    a.TypeDescription = "Demo document 2";
    a.VerbLabel = "&Open with Demo 2";
  }
};

TEST_F(UndoRoundTrip, AssociationsGiveBackExactlyWhatWasThere) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::vector<FileAssociation> records;
    Change second;  // null: installed once
  };
  // The type name decides whose type is touched: empty takes the one the extension already has, a
  // leading "!" reuses an existing type, and a plain name is used as it stands, even if another
  // program owns that type.
  const Case cases[] = {
      {"a new type and extension", [] {}, {demoAssociation("dmo", "Demo.Document", "%InstallDir%\\demo.exe,1", 1)},
       nullptr},
      {"a new extension naming a reused type, no icon", otherProgramsTextType,
       {demoAssociation("cfx", "!txtfile", "", 1)}, nullptr},
      {"an extension's existing type, with an icon", otherProgramsTextType,
       {demoAssociation("txt", "", "%InstallDir%\\demo.exe,1", 1)}, nullptr},
      {"a plain type name over another's type", otherProgramsTextType,
       {demoAssociation("txt", "txtfile", "%InstallDir%\\demo.exe,1", 1)}, nullptr},
      {"values equal to ours were there already",
       [] {
         // The same data as the installation writes, with %InstallDir% already expanded. Equal
         // data is therefore no proof that a value is ours, and the uninstaller must leave these
         // in place.
         putText("HKCR\\.dmo", "", "Demo.Document");
         putText("HKCR\\Demo.Document", "", "Demo document");
         putText("HKCR\\Demo.Document\\shell\\open\\command", "", "C:\\App\\demo.exe \"%1\"");
       },
       {demoAssociation("dmo", "Demo.Document", "")}, nullptr},
      {"a blank default and a number as default",
       [] {
         fake::regPutString("HKCR\\.dmo", "", "Their.Type");
         // A default that exists but is blank has to come back as blank, not as missing.
         fake::regPutString("HKCR\\Their.Type\\shell\\open", "", "");
         // The length is given because a plain literal would end at the first zero and store one
         // byte instead of four. The undo has to restore the number with its type, not as text.
         fake::regPut("HKCR\\Their.Type\\DefaultIcon", "", plat::kRegDword, std::string("\x07\0\0\0", 4));
       },
       {demoAssociation("dmo", "", "%InstallDir%\\demo.exe,1")}, nullptr},
      {"two extensions share one new type, two verbs", [] {},
       {demoAssociation("aaa", "Shared.Type", "x.ico"), [] {
          // The record is built in a lambda called on the spot, because one field has to change
          // inside the initializer list. Both verbs sit below one type, which must be gone
          // entirely after the undo.
          FileAssociation b = demoAssociation("bbb", "Shared.Type", "");
          b.Verb = "edit";
          return b;
        }()},
       nullptr},
      {"two extensions share one new type, different descriptions and icons", [] {},
       {demoAssociation("aaa", "Shared.Type", "x.ico"), [] {
          // The second record finds x.ico already in the type, written by the first. If that were
          // backed up as another program's value, the undo would bring x.ico back instead of
          // removing the key.
          FileAssociation b = demoAssociation("bbb", "Shared.Type", "y.ico");
          b.TypeDescription = "Other description";
          return b;
        }()},
       nullptr},
      {"two extensions, one reused type, different icons and verb texts", otherProgramsTextType,
       {demoAssociation("txt", "", "first.ico"), [] {
          // Both extensions end at txtfile, so its icon is overwritten twice. The undo must return
          // to the imageres.dll icon and not stop at first.ico.
          FileAssociation b = demoAssociation("cfx", "!txtfile", "second.ico", 1);
          b.VerbLabel = "&Edit with Demo";
          return b;
        }()},
       nullptr},
      {"another's texts stored with their terminator and zeros inside",
       [] {
         // The length counts the written zero: 7 letters and the terminator make 8 bytes.
         fake::regPut("HKCR\\.txt", "", plat::kRegSz, std::string("txtfile\0", 8));
         fake::regPut("HKCR\\txtfile\\DefaultIcon", "", plat::kRegExpandSz,
                      std::string("%SystemRoot%\\imageres.dll,-102\0", 31));
         // Four bytes with a zero in the middle. Code that reads this as a C string would keep
         // only "a" and lose the rest in the backup.
         fake::regPut("HKCR\\txtfile\\shell\\open\\command", "", plat::kRegSz, std::string("a\0b\0", 4));
         fake::regPut("HKCR\\txtfile\\shell\\open", "", plat::kRegSz, std::string("&Read\0", 6));
       },
       {demoAssociation("txt", "", "%InstallDir%\\demo.exe,1", 1)}, nullptr},
      {"installed twice over a reused type", otherProgramsTextType,
       {demoAssociation("cfx", "!txtfile", "%InstallDir%\\demo.exe,1", 1)}, kSame},
      {"installed twice, all new", [] {}, {demoAssociation("dmo", "Demo.Document", "i.ico", 1)}, kSame},
      {"upgraded, all new", [] {}, {demoAssociation("dmo", "Demo.Document", "i.ico", 1)}, kUpgraded},
      {"upgraded over a reused type", otherProgramsTextType,
       {demoAssociation("cfx", "!txtfile", "%InstallDir%\\demo.exe,1", 1)}, kUpgraded},
      {"upgraded over an extension's existing type", otherProgramsTextType,
       {demoAssociation("txt", "", "%InstallDir%\\demo.exe,1", 1)}, kUpgraded},
      {"upgraded over another's type by a plain name", otherProgramsTextType,
       {demoAssociation("txt", "txtfile", "%InstallDir%\\demo.exe,1", 1)}, kUpgraded},
      {"upgraded to a new type name", [] {}, {demoAssociation("dmo", "Demo.Document", "i.ico", 1)},
       [](std::vector<FileAssociation>& records) {
         kUpgraded(records);
         // The records no longer name Demo.Document after this, yet its keys must go too, so the
         // undo depends on what was recorded for the first installation.
         records[0].TypeName = "Demo.Document.2";
       }},
      {"upgraded, two extensions share one new type", [] {},
       {demoAssociation("aaa", "Shared.Type", "x.ico"), demoAssociation("bbb", "Shared.Type", "")}, kUpgraded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest runs SetUp once per test, not once per case. Without the reset and the second
    // call, leftovers of one case would end up in the next one's starting state.
    fake::reset();
    SetUp();
    c.before();
    const std::string before = state();
    settings.FileAssociations = c.records;
    RegisterAssociations();
    if (c.second) {
      // Changes the copy in settings; the case itself is const and keeps its first records.
      c.second(settings.FileAssociations);
      RegisterAssociations();  // the lines continue as from the earlier record
    }
    EXPECT_EQ(errorText, "");
    // Guards the comparison below: an installation that wrote nothing would pass it without
    // testing any undo.
    EXPECT_NE(state(), before);
    uninstall();
    EXPECT_EQ(state(), before);
  }
}

// A record of an earlier version (three-field lines, no letters) upgraded
// by this one: the old rule counts a default without a backup as ours, so
// the upgrade backs none of its type's values up, and another program's
// value that the earlier version kept in a backup still comes back.
TEST_F(UndoRoundTrip, UpgradeOverAnEarlierVersionsRecord) {
  // Two questions are crossed: whether the upgrade keeps the type name, and whether the extension
  // belonged to someone before the earlier version came.
  const struct {
    const char* name;
    const char* typeName;
    bool theirsBefore;  // .dmo named another program's type before
  } cases[] = {
      {"the same type", "Demo.Document", true},
      {"the same type, a new extension", "Demo.Document", false},
      {"a new type name", "Demo.Document.2", true},
      {"a new type name, a new extension", "Demo.Document.2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    SetUp();
    if (c.theirsBefore) {
      fake::regPutString("HKCR\\.dmo", "", "Their.Type");
      fake::regPutString("HKCR\\.dmo", "Content Type", "text/demo");
    }
    // Taken before the earlier version's values are put down, so the uninstall has to clear away
    // those as well as the ones the upgrade writes.
    const std::string before = state();
    // What the earlier version left: .dmo's type in a backup, its own type.
    if (c.theirsBefore) fake::regPutString("HKCR\\.dmo", "Demo Backup", "Their.Type");
    // From here on the values are written by hand as an installation in C:\Old would have left
    // them. The upgrade then replaces the extension's and the type's values or, under a new name,
    // has to drop the old type.
    fake::regPutString("HKCR\\.dmo", "", "Demo.Document");
    fake::regPutString("HKCR\\Demo.Document", "", "Demo document");
    fake::regPutString("HKCR\\Demo.Document\\DefaultIcon", "", "C:\\Old\\demo.exe,1");
    fake::regPutString("HKCR\\Demo.Document\\shell\\open", "", "&Open");
    fake::regPutString("HKCR\\Demo.Document\\shell\\open\\command", "", "C:\\Old\\demo.exe \"%1\"");
    // Stands for the record read from the earlier installation: extension, type and verb, and
    // nothing about which values had been there before. It must be set before
    // RegisterAssociations, which continues from it.
    associationLines = ".dmo~!~Demo.Document~!~open\r\n";
    std::vector<FileAssociation> records = {demoAssociation("dmo", c.typeName, "i.ico", 1)};
    kUpgraded(records);
    settings.FileAssociations = records;
    RegisterAssociations();
    EXPECT_EQ(errorText, "");
    // The extension key is left out here, since its backup of Their.Type is legitimate. The null
    // pointers mean that only the presence of a value is asked for.
    for (const char* key : {"HKCR\\Demo.Document", "HKCR\\Demo.Document\\DefaultIcon",
                            "HKCR\\Demo.Document\\shell\\open\\command"})
      EXPECT_FALSE(fake::regValue(key, "Demo Backup", nullptr, nullptr)) << key;
    uninstall();
    EXPECT_EQ(state(), before);
  }
}

// A reused type keeps an expandable icon expandable through the backup.
TEST_F(UndoRoundTrip, BackupsKeepTheValuesType) {
  otherProgramsTextType();
  settings.FileAssociations = {demoAssociation("txt", "", "%InstallDir%\\demo.exe,1")};
  RegisterAssociations();
  std::uint32_t type = 0;
  std::string data;
  ASSERT_TRUE(fake::regValue("HKCR\\txtfile\\DefaultIcon", "Demo Backup", &type, &data));
  EXPECT_EQ(type, plat::kRegExpandSz);
  // The variable is still unexpanded. A backup taken from the expanded text would give back a
  // fixed path and lose the link to the system folder.
  EXPECT_EQ(data, "%SystemRoot%\\system32\\imageres.dll,-102");
}

// An extension key we created that another program has taken over since
// keeps its new type; our backup value in it goes.
TEST_F(UndoRoundTrip, ExtensionTakenOverSinceKeepsItsNewType) {
  settings.FileAssociations = {demoAssociation("dmo", "Demo.Document", "")};
  RegisterAssociations();
  // Plays the later program: the default is no longer the one we wrote, so the undo may not delete
  // it or put an older value over it. Our own type is still removed.
  fake::regPutString("HKCR\\.dmo", "", "Later.Type");
  uninstall();
  std::string data;
  ASSERT_TRUE(fake::regValue("HKCR\\.dmo", "", nullptr, &data));
  EXPECT_EQ(data, "Later.Type");
  EXPECT_FALSE(fake::regKeyExists("HKCR\\Demo.Document"));
}

// The last part of the path is the value's name; a path ending in a backslash means the default
// value of the key.
UninstallData entry(const std::string& path, std::uint8_t type, const std::string& data) {
  UninstallData e;
  e.ValuePath = path;
  e.Type = type;
  e.Data = data;
  return e;
}

TEST_F(UndoRoundTrip, RegistryEntriesOutsideTheProductGiveBackTheirValues) {
  struct Case {
    const char* name;
    std::function<void()> before;
    std::vector<UninstallData> entries;
    // On the second run the values found are our own. Recording "ours" as the earlier content
    // would make the undo give that back instead of "theirs".
    bool installTwice;
  };
  // In the first case Plugins and Demo are new below an existing key: both must go while Other
  // stays with its value Keep. The lower-case root in the second case has to be accepted like the
  // upper-case one.
  const Case cases[] = {
      {"a new value in new keys", [] { fake::regPutString("HKLM\\Software\\Other", "Keep", "1"); },
       {entry("\\HKLM\\Software\\Other\\Plugins\\Demo\\Path", 1, "C:\\App"),
        entry("\\HKCU\\Software\\Vendor\\Deep\\Key\\", 4, "42")},
       false},
      {"another's values overwritten, deleted and retyped",
       [] {
         fake::regPut("HKLM\\Software\\Other", "Path", plat::kRegExpandSz, "%ProgramFiles%\\Other");
         fake::regPut("HKLM\\Software\\Other", "Count", plat::kRegDword, std::string("\x03\0\0\0", 4));
         fake::regPutString("HKLM\\Software\\Other", "Gone", "was here");
         // A zero, a byte outside ASCII and a line end are what a record kept as text could easily
         // damage, so these four bytes must return unchanged.
         fake::regPut("HKLM\\Software\\Other", "Bytes", plat::kRegBinary, std::string("\0\xFF\r\n", 4));
       },
       {entry("\\HKLM\\Software\\Other\\Path", 1, "C:\\App"), entry("\\HKLM\\Software\\Other\\Count", 2, "%x%"),
        entry("\\HKLM\\Software\\Other\\Gone", 1, ""), entry("\\HKLM\\Software\\Other\\Bytes", 4, "0"),
        entry("\\hklm\\Software\\Other\\", 1, "default")},
       false},
      {"another's texts stored with their terminator and zeros inside",
       [] {
         fake::regPut("HKLM\\Software\\Other", "Path", plat::kRegExpandSz, std::string("%x%\0", 4));
         fake::regPut("HKLM\\Software\\Other", "List", plat::kRegSz, std::string("a\0b\0", 4));
       },
       {entry("\\HKLM\\Software\\Other\\Path", 1, "C:\\App"), entry("\\HKLM\\Software\\Other\\List", 1, "x")},
       false},
      {"installed twice", [] { fake::regPutString("HKLM\\Software\\Other", "Path", "theirs"); },
       {entry("\\HKLM\\Software\\Other\\Path", 1, "ours"), entry("\\HKLM\\Software\\Other\\New\\V", 1, "ours")},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    SetUp();
    c.before();
    const std::string before = state();
    // Every entry of a run is stored before the next run starts, as a repeated installation would
    // do it.
    for (int run = 0; run < (c.installTwice ? 2 : 1); ++run)
      for (const UninstallData& e : c.entries) EXPECT_TRUE(StoreRegistryEntry(0, e)) << e.ValuePath;
    EXPECT_NE(state(), before);
    uninstall();
    EXPECT_EQ(state(), before);
  }
}

TEST_F(UndoRoundTrip, FontsRegisteredBeforeKeepTheirRegistrationAndFile) {
  // The file is deleted at uninstall only if it was not there before and is not shared; the gone
  // column follows this in each case.
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* file;
    bool shared;
    bool gone;  // our file is deleted at uninstall
  };
  const Case cases[] = {
      {"a new name and file", [] {}, "Demo.ttf", false, true},
      {"a name registered before, to another file",
       [] {
         fake::regPutString(kFontsKey, "Demo Sans (TrueType)", "Other.ttf");
         fake::putFile(std::string(kFontDir) + "Other.ttf", "theirs");
       },
       "Demo.ttf", false, true},
      {"a name registered before, to the same file that was there",
       [] {
         // The name and file match what we register, so the stored type is what tells their
         // registration from ours, and it has to come back as expandable.
         fake::regPut(kFontsKey, "Demo Sans (TrueType)", plat::kRegExpandSz, "Demo.ttf");
         fake::putFile(std::string(kFontDir) + "Demo.ttf", "theirs");
       },
       "Demo.ttf", false, false},
      {"a name registered before, stored with a terminator",
       [] { fake::regPut(kFontsKey, "Demo Sans (TrueType)", plat::kRegSz, std::string("Other.ttf\0", 10)); },
       "Demo.ttf", false, true},
      {"a name registered before, to a file that was not there",
       [] { fake::regPutString(kFontsKey, "Demo Sans (TrueType)", "Demo.ttf"); }, "Demo.ttf", false, true},
      {"a file that was there under no name", [] { fake::putFile(std::string(kFontDir) + "Demo.ttf", "theirs"); },
       "Demo.ttf", false, false},
      // A shared file stays with its count; its registration is given back.
      {"shared, a name registered before, to another file",
       [] {
         fake::regPut(kFontsKey, "Demo Sans (TrueType)", plat::kRegExpandSz, "Other.ttf");
         fake::putFile(std::string(kFontDir) + "Other.ttf", "theirs");
       },
       "Demo.ttf", true, false},
      {"shared, a file that was there under no name",
       [] { fake::putFile(std::string(kFontDir) + "Demo.ttf", "theirs"); }, "Demo.ttf", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::reset();
    SetUp();
    // An unrelated font, so the Fonts key exists beforehand and must outlive the uninstall with
    // this value in it.
    fake::regPutString(kFontsKey, "Arial (TrueType)", "arial.ttf");
    c.before();
    const std::string before = state();
    const std::string path = std::string(kFontDir) + c.file;
    // Must be asked before our file is put down; afterwards the answer would be true in every
    // case, and no file would count as new.
    const bool existed = fake::exists(path);
    fake::putFile(path, "ours");
    RegisterFont("Demo Sans (TrueType)", c.file, c.shared, existed);
    uninstall();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(fake::exists(path), !c.gone);
    const std::string other = std::string(kFontDir) + "Other.ttf";
    // Giving the registration back must not touch the file it names. Cases that never put
    // Other.ttf there skip the check.
    if (fake::exists(other)) EXPECT_EQ(fake::fileContent(other), "theirs");
  }
}

}  // namespace
