// File-type associations over the fake registry: type-name forms, backups
// and the problem lines.
#include "actions/associations.h"

#include "actions/registry_key.h"
#include "platform/registry.h"
#include "uninstall/uninstall_data.h"
#include "tests/unit/actions_fixture.h"

namespace {

// The default value's text as readers see it (up to its terminator).
std::string defaultOf(const std::string& key) {
  std::string data;
  return fake::regValue(key, "", nullptr, &data) ? data.c_str() : "<missing>";
}

class Associations : public ActionsTest {};

TEST_F(Associations, PlainTypeNameMakesTheWholeTree) {
  settings.FileAssociations = {demoAssociation("dmo", "Demo.Document")};
  settings.FileAssociations[0].AssociationFlags = 1;
  RegisterAssociations();
  EXPECT_EQ(defaultOf("HKCR\\.dmo"), "Demo.Document");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Document"), "Demo document");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Document\\DefaultIcon"), "C:\\App\\demo.exe,1");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Document\\shell"), "open");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Document\\shell\\open"), "&Open");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Document\\shell\\open\\command"), "C:\\App\\demo.exe \"%1\"");
  // Everything was made here: every key and every default value is listed
  // as created.
  EXPECT_EQ(associationLines, ".dmo~!~Demo.Document~!~open~!~EeTtIiSsVvCc\r\n");
  EXPECT_EQ(errorText, "");
  ASSERT_FALSE(fake::shellNotifications().empty());
  EXPECT_EQ(fake::shellNotifications().back().event, 0x8000000);
}

TEST_F(Associations, BackupIsWrittenOnceAndOnlyForADifferentValue) {
  fake::regPutString("HKCR\\.dmo", "", "Other.Type");
  settings.FileAssociations = {demoAssociation(".dmo", "Demo.Document")};
  RegisterAssociations();
  EXPECT_EQ(defaultOf("HKCR\\.dmo"), "Demo.Document");
  std::string backup;
  ASSERT_TRUE(fake::regValue("HKCR\\.dmo", "Demo Backup", nullptr, &backup));
  EXPECT_EQ(backup, "Other.Type");
  // A second installation finds its own value and keeps the first backup.
  RegisterAssociations();
  ASSERT_TRUE(fake::regValue("HKCR\\.dmo", "Demo Backup", nullptr, &backup));
  EXPECT_EQ(backup, "Other.Type");
  EXPECT_FALSE(fake::regValue("HKCR\\Demo.Document\\shell\\open\\command", "Demo Backup", nullptr, nullptr));
}

// The system adds a terminator to the texts the product writes: such a
// value is ours and gets no backup. Another's value is backed up byte for
// byte, its terminator and type included.
TEST_F(Associations, BackupsAreExactAndOurTerminatedValueIsOurs) {
  const struct {
    std::uint32_t type;
    std::string before;
    bool backedUp;
  } cases[] = {
      {plat::kRegSz, std::string("Demo.Document\0", 14), false},
      {plat::kRegSz, "Demo.Document", false},
      {plat::kRegSz, std::string("Demo.Document\0x", 15), true},
      {plat::kRegSz, std::string("Other\0", 6), true},
      {plat::kRegExpandSz, "Demo.Document", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    fake::reset();
    SetUp();
    fake::regPut("HKCR\\.dmo", "", c.type, c.before);
    settings.FileAssociations = {demoAssociation(".dmo", "Demo.Document")};
    RegisterAssociations();
    std::uint32_t type = 0;
    std::string backup;
    EXPECT_EQ(fake::regValue("HKCR\\.dmo", "Demo Backup", &type, &backup), c.backedUp);
    if (!c.backedUp) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(backup, c.before);
  }
}

// A verb of an existing type keeps its menu text in the backup too.
TEST_F(Associations, ExistingVerbLabelIsBackedUp) {
  fake::regPutString("HKCR\\.txt", "", "txtfile");
  fake::regPutString("HKCR\\txtfile\\shell\\open", "", "&Read");
  fake::regPutString("HKCR\\txtfile\\shell\\open\\command", "", "reader.exe %1");
  settings.FileAssociations = {demoAssociation("txt", "")};
  RegisterAssociations();
  EXPECT_EQ(defaultOf("HKCR\\txtfile\\shell\\open"), "&Open");
  std::string backup;
  ASSERT_TRUE(fake::regValue("HKCR\\txtfile\\shell\\open", "Demo Backup", nullptr, &backup));
  EXPECT_EQ(backup, "&Read");
}

// The uninstaller knows the record's key for certain, the product name only
// from a value of the record: the backups are named after the key.
TEST_F(Associations, BackupIsNamedAfterTheUninstallRecordsKey) {
  fake::regPutString("HKCR\\.dmo", "", "Other.Type");
  uninstallName = "DemoKey";
  settings.FileAssociations = {demoAssociation(".dmo", "Demo.Document")};
  RegisterAssociations();
  std::string backup;
  ASSERT_TRUE(fake::regValue("HKCR\\.dmo", "DemoKey Backup", nullptr, &backup));
  EXPECT_EQ(backup, "Other.Type");
  EXPECT_FALSE(fake::regValue("HKCR\\.dmo", "Demo Backup", nullptr, nullptr));
}

TEST_F(Associations, BackupNameDropsSeparatorsAndBreaks) {
  EXPECT_EQ(AssociationBackupName("My\\Pro\tduct\r\n"), "MyProduct Backup");
}

TEST_F(Associations, BangTypeNameReusesAnExistingType) {
  fake::regPutString("HKCR\\.txt", "", "txtfile");
  settings.FileAssociations = {demoAssociation("txt", "!Demo.Text"), demoAssociation("dtx", "!Demo.Text")};
  RegisterAssociations();
  EXPECT_EQ(defaultOf("HKCR\\.txt"), "txtfile");
  EXPECT_EQ(defaultOf("HKCR\\txtfile\\shell\\open\\command"), "C:\\App\\demo.exe \"%1\"");
  // The description of a type that is not the record's own stays alone.
  EXPECT_EQ(defaultOf("HKCR\\txtfile"), "<missing>");
  EXPECT_EQ(defaultOf("HKCR\\.dtx"), "Demo.Text");
  EXPECT_EQ(defaultOf("HKCR\\Demo.Text"), "Demo document");
  EXPECT_EQ(associationLines,
            ".txt~!~txtfile~!~open~!~TIiSVvCc\r\n.dtx~!~Demo.Text~!~open~!~EeTtIiSVvCc\r\n");
}

TEST_F(Associations, EmptyTypeNameNeedsAnExistingTypedExtension) {
  fake::regPutString("HKCR\\.bare", "Other", "x");
  fake::regPutString("HKCR\\.typed", "", "typedfile");
  settings.FileAssociations = {demoAssociation("missing", ""), demoAssociation("bare", ""),
                               demoAssociation("typed", "")};
  RegisterAssociations();
  EXPECT_EQ(errorText,
            "Association failed/key inaccessible:  \".missing\".\r\n\r\n"
            "Association failed/no label:  \".bare\".\r\n\r\n");
  EXPECT_FALSE(fake::regKeyExists("HKCR\\.missing"));
  EXPECT_EQ(associationLines, ".typed~!~typedfile~!~open~!~TIiSVvCc\r\n");
  EXPECT_EQ(defaultOf("HKCR\\typedfile\\shell\\open\\command"), "C:\\App\\demo.exe \"%1\"");
}

TEST_F(Associations, SkippedRecordsAndFailures) {
  settings.Languages.LanguageNames = {"English", "Deutsch"};
  settings.Languages.LanguageStrings.assign(100, std::vector<std::string>{"", ""});
  settings.Languages.currentLanguage = 1;
  FileAssociation english = demoAssociation("eng", "Eng.Type");
  english.Language = "English";
  FileAssociation empty = demoAssociation("", "X");
  FileAssociation failing = demoAssociation("bad", "Bad.Type");
  settings.FileAssociations = {english, empty, failing};
  fake::failOn("regCreateKeyEx", "Bad.Type\\shell\\open\\command", 5);
  RegisterAssociations();
  EXPECT_FALSE(fake::regKeyExists("HKCR\\.eng"));
  EXPECT_EQ(associationLines, ".bad~!~Bad.Type~!~open~!~EeTtIiSVv\r\n");
  EXPECT_EQ(errorText, "Failed to associate file type:  \".bad\".\r\n\r\n");
}

// A reinstallation starts from the earlier record's lines: the same
// association joins its line, so what the first installation created stays
// listed as created although this one finds it there; a line of an earlier
// version keeps its form, and one this version no longer makes stays too.
TEST_F(Associations, ReinstallationJoinsTheEarlierLines) {
  UninstallDataInput earlier;
  earlier.associationLines = ".dmo~!~Demo.Document~!~open~!~EeTtIiSsVvCc\r\n.old~!~Old.Type~!~open\r\n"
                             ".gone~!~Gone.Type~!~open~!~Ee\r\n";
  fake::putFile("C:\\Prev\\Data\\Uninstall.DAT", uninstallDataText(earlier));
  continueUninstallData("C:\\Prev\\Data");
  settings.FileAssociations = {demoAssociation("dmo", "Demo.Document"), demoAssociation("old", "Old.Type")};
  RegisterAssociations();  // over a machine that has none of it: all created again
  RegisterAssociations();  // over its own keys: nothing created, nothing lost
  EXPECT_EQ(associationLines,
            ".dmo~!~Demo.Document~!~open~!~EeTtIiSsVvCc\r\n.old~!~Old.Type~!~open\r\n"
            ".gone~!~Gone.Type~!~open~!~Ee\r\n");
}

// Joining rewrites only the joined line: the lines before and after it,
// one the reader drops (a blank verb) too, stay exactly as they were.
TEST_F(Associations, JoiningKeepsEveryOtherLineAsItWas) {
  associationLines = ".a~!~A.Type~!~ ~!~E\r\n.dmo~!~Demo.Document~!~open~!~Ee\r\n.b~!~B.Type~!~edit~!~T\r\n";
  settings.FileAssociations = {demoAssociation("dmo", "Demo.Document")};
  RegisterAssociations();
  EXPECT_EQ(associationLines,
            ".a~!~A.Type~!~ ~!~E\r\n.dmo~!~Demo.Document~!~open~!~EeTtIiSVvCc\r\n.b~!~B.Type~!~edit~!~T\r\n");
}

TEST_F(Associations, NothingWithoutRecords) {
  RegisterAssociations();
  EXPECT_TRUE(fake::shellNotifications().empty());
}

}  // namespace
