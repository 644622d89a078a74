// The rollback of a cancelled or failed installation on the fake machine:
// every kind of change the installation makes is journaled and undone, the
// machine afterwards equal to what it was (files with content, attributes
// and times, registry values with their types), a finished run keeps its
// changes and loses the kept copies, and a run that died during the
// installation or during the rollback is finished by the next one, through
// the journal's anchor; a journal that no anchor of ours names is left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "actions/firewall.h"
#include "actions/pending_operations.h"
#include "actions/registry_key.h"
#include "actions/rollback.h"
#include "actions/rollback_anchor.h"
#include "actions/rollback_journal.h"
#include "actions/write_installed_file.h"
#include "archive/settings.h"
#include "platform/fake/fake.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "sg_core/disk_file.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/remove_rename.h"
#include "sg_core/whole_file.h"
#include "uninstall/registry_changes.h"

namespace {

const char kName[] = "Demo";
const char kOtherKey[] = "HKLM\\Software\\Other\\Config";
const char kSessionManager[] = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Where the anchors live, below HKLM or HKCU.
const char kAnchorKey[] = "Software\\Vorlune Setup\\Rollback";

// Opens the file with shared reading and writing and returns its last write time as one number, or
// 0 when it cannot be opened. machineState compares these numbers, so a rollback that restores
// only the content is noticed.
std::uint64_t lastWrite(const std::string& path) {
  plat::Handle h = plat::createFile(path, plat::kGenericRead, plat::kShareRead | plat::kShareWrite,
                                    plat::kOpenExisting, 0);
  if (h == plat::kInvalidHandle) return 0;
  plat::FileTime t{};
  plat::getFileTime(h, nullptr, nullptr, &t);
  plat::closeHandle(h);
  return t.ticks;
}

// The keys and values below a key, each value line with its key in front
// and sorted: the order of values in a key means nothing.
std::string registryState(const std::string& key) {
  std::istringstream dump(fake::regDump(key));
  std::vector<std::string> lines;
  std::string line, current;
  while (std::getline(dump, line)) {
    if (line.rfind("  ", 0) != 0) current = line;
    lines.push_back(line.rfind("  ", 0) == 0 ? current + line : line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines)
    if (l.find("\\Vorlune Setup") == std::string::npos) out += l + "\n";
  return out;
}

// The journal the product's anchor names; empty without an anchor.
std::string anchoredJournal() {
  JournalAnchor anchor;
  return ReadJournalAnchor(kName, &anchor) ? anchor.path : std::string();
}

bool anchorKeysGone() {
  return !fake::regKeyExists("HKLM\\Software\\Vorlune Setup") && !fake::regKeyExists("HKCU\\Software\\Vorlune Setup");
}

// A file with the lines of a journal that would take away the earlier
// app.exe, as a program that wants an administrator's run to delete it
// could write one.
std::string plantedLines() {
  JournalEntry e;
  e.kind = JournalEntry::kFile;
  e.path = "C:\\App\\app.exe";
  return JournalLine(e) + "\r\n";
}

// What a rollback must give back: every file and folder of drive C: (the
// temporary folder, which holds the rollback log, the journal and its
// anchor, and the kept copies of a run still going, aside) with the
// content, attributes and time of each file, and the registry keys the
// cases touch, values with their types.
std::string machineState() {
  std::istringstream tree(fake::listTree("C:\\"));
  std::string out, line;
  while (std::getline(tree, line)) {
    if (line.rfind("C:\\Temp\\", 0) == 0 || line.find("~vrb") != std::string::npos ||
        line.rfind("C:\\Windows\\Vorlune Rollback ", 0) == 0)
      continue;
    out += line;
    const std::size_t blank = line.rfind(' ');
    if (line.back() != '\\' && blank != std::string::npos) {
      const std::string path = line.substr(0, blank);
      out += " [" + fake::fileContent(path) + "] attributes " + std::to_string(plat::getFileAttributes(path)) +
             " time " + std::to_string(lastWrite(path));
    }
    out += "\n";
  }
  return out + registryState("HKLM\\Software") + registryState("HKCU\\Software") + registryState(kSessionManager);
}

// Puts the given number in the upper half of the time and a fixed pattern in the lower: 0x01D00000
// becomes 0x01D0000012345678. The filled lower half reveals a restore that loses precision.
void setTime(const std::string& path, std::uint32_t high) {
  plat::FileTime t;
  t.ticks = static_cast<std::uint64_t>(high) << 32 | 0x12345678u;
  fake::setFileTimes(path, t, t, t);
}

// Earlier state shared by the cases: an older version of the product and
// another product's file and registry values.
void earlierState() {
  // The two product files get different times, and one of them also gets attributes, so that
  // mixed-up or forgotten metadata shows up in the comparison.
  fake::putFile("C:\\App\\app.exe", "app 1.0");
  setTime("C:\\App\\app.exe", 0x01D00000u);
  fake::putFile("C:\\App\\notes.txt", "notes 1.0");
  plat::setFileAttributes("C:\\App\\notes.txt", plat::kAttrReadOnly | plat::kAttrHidden);
  setTime("C:\\App\\notes.txt", 0x01D10000u);
  fake::putFile("C:\\App\\Install.LOG", "log of 1.0\r\n");
  fake::putFile("C:\\Other\\keep.txt", "another product's file");
  // The lengths are given because the data contains zero bytes, at which a plain string would
  // stop. The first value is 12 characters and its terminator, 13 bytes; the second is the number
  // 3 as four little-endian bytes.
  fake::regPut(kOtherKey, "Mode", plat::kRegExpandSz, std::string("%TEMP%\\other\0", 13));
  fake::regPut(kOtherKey, "Level", plat::kRegDword, std::string("\x03\0\0\0", 4));
  fake::regPutString("HKLM\\Software\\Other\\Config", "Blob", "kept");
}

bool writeFile(const std::string& path, const std::string& text) { return WriteWholeFile(path, text) == kFileOk; }

// Changes the existing file in place instead of replacing it. This helper and the next ones return
// void because the fatal ASSERT macros of GoogleTest work only in such functions. A failure leaves
// just the helper, not the test that called it.
void appendTo(const std::string& path, const std::string& text) {
  DiskFile file;
  ASSERT_EQ(file.Open(path, kModeOpenOrCreate | kModeAppend), kFileOk);
  ASSERT_TRUE(file.Write(text.data(), static_cast<std::int32_t>(text.size())));
}

// Writes through the installation's own file routine, which reports problems as text. writeFile
// goes through the general whole-file routine, so the cases cover both ways of writing.
void installed(const std::string& path, const std::string& text) {
  std::string problems;
  const WriteOutcome outcome =
      WriteInstalledFile(path, text.data(), static_cast<std::int32_t>(text.size()), nullptr, problems, kNoAttributes,
                         true);
  ASSERT_TRUE(outcome.written) << problems;
}

void writeValue(const std::string& key, const std::string& name, const RegistryData& data) {
  RegistryKey k;
  // The 0 lets openPath create missing keys on the way, which one of the cases relies on. The case
  // that deletes a value passes kRegOpenExisting instead.
  ASSERT_NE(k.openPath("\\" + key, 0, plat::kKeyRead | plat::kKeyWrite), kRegOpenFailed);
  ASSERT_TRUE(k.writeData(name, data));
}

RegistryData text(const std::string& t) {
  RegistryData d;
  d.text = t;
  return d;
}

RegistryData number(std::uint32_t n) {
  RegistryData d;
  d.isNumber = true;
  d.number = n;
  return d;
}

// Lists the copies of earlier files that lie on the drive during a run, recognised by the mark in
// their names. Both a rollback and a commit must leave none.
std::vector<std::string> keptCopies() {
  std::vector<std::string> out;
  std::istringstream tree(fake::listTree("C:\\"));
  std::string line;
  while (std::getline(tree, line))
    if (line.find("~vrb") != std::string::npos) out.push_back(line);
  return out;
}

// One kind of change. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores and must not occur twice.
struct ChangeCase {
  const char* name;
  std::function<void()> change;
};

const ChangeCase kChanges[] = {
    {"new_files_in_new_folders",
     [] {
       // This makes two folders at once, docs and deep. Both have to be journaled, and they can be
       // removed only after the files in them are gone.
       ASSERT_TRUE(CreateFolderTree("C:\\App\\docs\\deep"));
       ASSERT_TRUE(writeFile("C:\\App\\docs\\deep\\a.txt", "a"));
       installed("C:\\App\\docs\\b.txt", "b");
     }},
    {"replaced_file_gets_content_attributes_and_time",
     [] {
       // The attributes are cleared before the file is replaced, so the original ones have to be
       // recorded at this step. By the time of the write they can no longer be read from the file.
       ASSERT_TRUE(ClearAttributes("C:\\App\\notes.txt", plat::kAttrReadOnly | plat::kAttrHidden));
       installed("C:\\App\\notes.txt", "notes 2.0");
       installed("C:\\App\\app.exe", "app 2.0");
     }},
    {"file_written_twice_in_a_new_folder",
     [] {
       ASSERT_TRUE(CreateFolderTree("C:\\App\\fresh"));
       installed("C:\\App\\fresh\\a.txt", "first");
       installed("C:\\App\\fresh\\a.txt", "second");
       ASSERT_TRUE(writeFile("C:\\App\\fresh\\b.txt", "b"));
       ASSERT_TRUE(RemoveFile("C:\\App\\fresh\\b.txt"));
       ASSERT_TRUE(writeFile("C:\\App\\fresh\\b.txt", "b again"));
     }},
    {"file_written_twice_gets_the_first_content",
     [] {
       // The second write finds content that the run itself produced. The rollback has to end with
       // app 1.0, not with the state between the two writes.
       ASSERT_TRUE(writeFile("C:\\App\\app.exe", "app 2.0"));
       ASSERT_TRUE(writeFile("C:\\App\\app.exe", "app 2.0 again"));
     }},
    {"file_changed_in_place", [] { appendTo("C:\\App\\Install.LOG", "log of 2.0\r\n"); }},
    {"deleted_file_comes_back", [] { ASSERT_TRUE(RemoveFile("C:\\App\\app.exe")); }},
    {"file_made_and_deleted_by_the_run",
     [] {
       ASSERT_TRUE(writeFile("C:\\App\\setup.tmp", "temporary"));
       ASSERT_TRUE(RemoveFile("C:\\App\\setup.tmp"));
       // A file that was made and deleted again leaves no trace, and the check that the case
       // changed something would fail. This extra file provides the difference.
       ASSERT_TRUE(writeFile("C:\\App\\left.txt", "left"));
     }},
    {"registry_value_made_in_a_key_of_another", [] { writeValue(kOtherKey, "Added", number(5)); }},
    {"registry_value_changed_keeps_its_type", [] { writeValue(kOtherKey, "Mode", text("ours")); }},
    {"registry_keys_made_on_the_way", [] { writeValue("HKCU\\Software\\Ours\\Deep\\Settings", "Level", number(7)); }},
    {"registry_value_deleted",
     [] {
       // The value is deleted, not overwritten, so the rollback has to bring back its name, type
       // and data.
       RegistryKey k;
       ASSERT_NE(k.openPath(std::string("\\") + kOtherKey, kRegOpenExisting, plat::kKeyRead | plat::kKeyWrite),
                 kRegOpenFailed);
       ASSERT_EQ(k.deleteValue("Level"), kRegValueDeleted);
     }},
    {"registry_value_through_a_raw_handle",
     [] {
       plat::KeyHandle key = 0;
       // Code that works on a bare key handle has to tell the journal itself. Each Note call comes
       // before the change it announces, because afterwards it can no longer be seen whether the
       // key or value was there before.
       NoteKeyCreation(plat::kHkeyLocalMachine, "Software\\Raw\\Record");
       ASSERT_EQ(plat::regCreateKeyEx(plat::kHkeyLocalMachine, "Software\\Raw\\Record", plat::kKeyAllAccess, &key,
                                      nullptr),
                 0);
       NoteValueChange(plat::kHkeyLocalMachine, "Software\\Raw\\Record", "DisplayName");
       plat::regSetValueEx(key, "DisplayName", plat::kRegSz, "Demo");
       plat::regCloseKey(key);
     }},
    {"replacement_at_restart_taken_out_of_the_pending_list",
     [] {
       // The swap is only queued, so app.exe keeps its old content for now. The rollback must
       // remove the parked file and this run's entry in the list while keeping the other program's
       // entry.
       ASSERT_TRUE(writeFile("C:\\App\\parked.tmp", "app 2.0"));
       ASSERT_TRUE(ReplaceAtRestart("C:\\App\\parked.tmp", "C:\\App\\app.exe"));
     }},
};

class RollbackChange : public testing::TestWithParam<ChangeCase> {
 protected:
  // The foreign entry is a source and a target name of 12 characters each with a terminator, 26
  // bytes, and one more zero that ends the list, which makes 27. It is part of the compared state,
  // so losing it fails the tests.
  void SetUp() override {
    settings = Settings();
    settings.ProductFlags.setWord2(kWord2RollBack, true);
    earlierState();
    // Another program's pending operation, which must stay.
    fake::regPut(kSessionManager, "PendingFileRenameOperations", plat::kRegMultiSz,
                 std::string("\\??\\C:\\x.tmp\0\\??\\C:\\x.dll\0\0", 27));
  }
};

TEST_P(RollbackChange, IsUndoneAndLeavesNothingBehind) {
  const std::string before = machineState();
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  ASSERT_TRUE(fake::exists(journal));
  GetParam().change();
  ASSERT_NE(machineState(), before) << "the case changed nothing";
  bool complete = false;
  const std::string log = RollBackInstallation(&complete);
  EXPECT_TRUE(complete) << log;
  EXPECT_EQ(machineState(), before) << log;
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
  EXPECT_TRUE(keptCopies().empty());
  EXPECT_FALSE(RollbackActive());
}

TEST_P(RollbackChange, IsKeptWhenTheInstallationFinishes) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  GetParam().change();
  const std::string changed = machineState();
  CommitInstallation();
  EXPECT_EQ(machineState(), changed);
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
  EXPECT_TRUE(keptCopies().empty());
}

TEST_P(RollbackChange, IsUndoneByTheNextRunAfterACrashDuringTheRollback) {
  const std::string before = machineState();
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  GetParam().change();
  AbandonJournal();  // the process dies
  // It had undone the newest half when it died, and the journal was being
  // appended to as it went: a last line without its line break.
  std::vector<std::string> lines = ReadJournal(journal);
  std::vector<std::string> left;
  UndoJournalLines(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2), lines.end()),
                   &left);
  fake::putFile(journal, fake::fileContent(journal) + "file x433A5C4170705C6170702E657865");
  std::string leftAlone;
  FinishEarlierJournal(kName, &leftAlone);
  EXPECT_EQ(leftAlone, "");
  EXPECT_EQ(machineState(), before);
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
  EXPECT_TRUE(keptCopies().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RollbackChange, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

class Rollback : public testing::Test {
 protected:
  void SetUp() override {
    settings = Settings();
    settings.ProductFlags.setWord2(kWord2RollBack, true);
    earlierState();
  }
};

TEST_F(Rollback, OnlyWhenTheSettingsAskForIt) {
  EXPECT_TRUE(RollbackWanted());
  settings.ProductFlags.setWord2(kWord2RollBack, false);
  EXPECT_FALSE(RollbackWanted());
  // Without a journal nothing is kept: the change happens as before.
  ASSERT_TRUE(writeFile("C:\\App\\app.exe", "app 2.0"));
  EXPECT_TRUE(keptCopies().empty());
  // With no journal a rollback has nothing to report and nothing to undo, so the new content
  // stays.
  EXPECT_EQ(RollBackInstallation(), "");
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 2.0");
}

TEST_F(Rollback, AFinishedRunThatDiedBeforeDroppingItsCopiesKeepsItsChanges) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  installed("C:\\App\\app.exe", "app 2.0");
  ASSERT_FALSE(keptCopies().empty());
  AbandonJournal();
  fake::putFile(journal, fake::fileContent(journal) + "done\r\n");
  FinishEarlierJournal(kName);
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 2.0");
  EXPECT_TRUE(keptCopies().empty());
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
}

TEST_F(Rollback, NeverRemovesWhatTheRunDidNotMake) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  ASSERT_TRUE(CreateFolderTree("C:\\App\\data"));
  ASSERT_TRUE(writeFile("C:\\App\\data\\ours.txt", "ours"));
  ASSERT_TRUE(CreateFolderTree("C:\\App\\linked"));
  ASSERT_TRUE(writeFile("C:\\App\\linked\\ours.txt", "ours"));
  AbandonJournal();
  // Meanwhile another program put a file into our folder, and our other
  // folder became a link to someone else's folder with a file of that name.
  fake::putFile("C:\\App\\data\\theirs.txt", "theirs");
  fake::putFile("C:\\Elsewhere\\ours.txt", "someone else's");
  // These steps come after the journal was abandoned, so they count as changes from outside. The
  // journaled path of our file now leads through the link to a file of the same name in the other
  // folder.
  RemoveFile("C:\\App\\linked\\ours.txt");
  RemoveFolder("C:\\App\\linked");
  fake::makeFolderLink("C:\\App\\linked", "C:\\Elsewhere");
  FinishEarlierJournal(kName);
  // Our file is gone, but its folder stays because it is no longer empty. The link stays as well,
  // and nothing behind it is deleted.
  EXPECT_FALSE(fake::exists("C:\\App\\data\\ours.txt"));
  EXPECT_EQ(fake::fileContent("C:\\App\\data\\theirs.txt"), "theirs");
  EXPECT_EQ(fake::fileContent("C:\\Elsewhere\\ours.txt"), "someone else's");
  EXPECT_TRUE(fake::exists("C:\\App\\linked"));
}

// A file in a folder the run made cannot have been there before, so its
// journal line needs no look at the disk; elsewhere, and for a second write
// of the same file, the file is still looked at.
TEST_F(Rollback, ANewFileInAFolderOfTheRunIsJournaledWithoutALook) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  ASSERT_TRUE(CreateFolderTree("C:\\App\\fresh\\deeper"));
  const auto looksAt = [](const std::string& path, const std::string& text) {
    const std::size_t mark = fake::operationLog().size();
    installed(path, text);
    int n = 0;
    for (std::size_t i = mark; i < fake::operationLog().size(); ++i)
      if (fake::operationLog()[i].operation == "getFileAttributes" && fake::operationLog()[i].subject == path) ++n;
    return n;
  };
  EXPECT_EQ(looksAt("C:\\App\\fresh\\a.txt", "a"), 0);
  EXPECT_EQ(looksAt("C:\\App\\fresh\\deeper\\b.txt", "b"), 0);
  EXPECT_GT(looksAt("C:\\App\\fresh\\a.txt", "a again"), 0);
  EXPECT_GT(looksAt("C:\\App\\c.txt", "c"), 0);
  // A folder that was there already, even one created again, is not the run's.
  fake::makeFolder("C:\\Other\\old");
  ASSERT_TRUE(CreateFolderTree("C:\\Other\\old"));
  EXPECT_GT(looksAt("C:\\Other\\old\\d.txt", "d"), 0);
  RollBackInstallation();
  EXPECT_FALSE(fake::exists("C:\\App\\fresh"));
  EXPECT_FALSE(fake::exists("C:\\App\\c.txt"));
  EXPECT_FALSE(fake::exists("C:\\Other\\old\\d.txt"));
}

// While another process holds the file, the earlier version cannot be put aside. The write must
// then fail, because going ahead would make a change that no rollback could undo.
TEST_F(Rollback, AHeldFileIsNotReplacedWhenItCannotBeKept) {
  const std::string before = machineState();
  ASSERT_TRUE(StartRollbackJournal(kName));
  const plat::Handle held = fake::holdOpen("C:\\App\\app.exe", 0);
  EXPECT_FALSE(writeFile("C:\\App\\app.exe", "app 2.0"));
  // Released before the content is read and the rollback runs, so that the hold does not affect
  // the checks.
  fake::release(held);
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 1.0");
  RollBackInstallation();
  EXPECT_EQ(machineState(), before);
  EXPECT_TRUE(keptCopies().empty());
}

bool called(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Looks for a call of the unregister function in this very library. The test needs both answers:
// yes for the run's own component and no for the earlier one.
bool unregistered(const std::string& path) {
  for (const fake::LibraryCall& call : fake::libraryCalls())
    if (call.library == path && call.function == "DllUnregisterServer") return true;
  return false;
}

// Changes outside files and the registry, each undone by its own call.
TEST_F(Rollback, FontsFirewallRulesAndComponentsOfTheRunAreUndone) {
  settings.FirewallRules = "8080;Web;1;0\r\nC:\\App\\app.exe;App;1;1\r\n";
  ASSERT_TRUE(StartRollbackJournal(kName));
  // The journal entry is written before the font is added, so a run that dies between the two
  // leaves a record without a change and not a change without a record. The firewall rules need no
  // such call here.
  JournalFontResource("ours.ttf");
  plat::addFontResource("ours.ttf");
  AddFirewallRules();
  ASSERT_FALSE(fake::firewall().openPorts.empty());
  ASSERT_TRUE(writeFile("C:\\App\\new.dll", "a COM server of this run"));
  // Both files are registered in the same way. They differ only in origin: new.dll was made by
  // this run, while app.exe was there before it, and that decides whether the rollback unregisters
  // them.
  for (const char* path : {"C:\\App\\new.dll", "C:\\App\\app.exe"}) {
    JournalComponentRegistration(path, false);
    std::int32_t result = 0;
    plat::callLibraryFunction(path, "DllRegisterServer", &result);
  }
  RollBackInstallation();
  EXPECT_TRUE(called(fake::systemCalls(), "removeFontResource ours.ttf"));
  EXPECT_TRUE(fake::firewall().openPorts.empty());
  // Kept rules (keep field "1") are this run's too: they go as well.
  EXPECT_TRUE(fake::firewall().programs.empty());
  EXPECT_TRUE(unregistered("C:\\App\\new.dll"));
  // The earlier file's registration is the earlier installation's.
  EXPECT_FALSE(unregistered("C:\\App\\app.exe"));
  EXPECT_FALSE(fake::exists("C:\\App\\new.dll"));
}

TEST_F(Rollback, JournalLinesReadBackAsWritten) {
  struct Line {
    JournalEntry::Kind kind;
    const char* path;
    const char* copy;
    bool toRecycleBin;
    std::uint32_t attributes;
  };
  // Between them the lines use a path with a blank, a second path, the recycle bin mark,
  // attributes, and an entry with no fields at all.
  const Line lines[] = {
      {JournalEntry::kFile, "C:\\App\\a b.txt", "", false, 0},
      {JournalEntry::kAside, "C:\\App\\a.txt", "C:\\App\\~vrb0001.tmp", false, 0},
      {JournalEntry::kAside, "C:\\App\\a.txt", "C:\\App\\~vrb0002.tmp", true, 0},
      {JournalEntry::kCopy, "C:\\App\\Install.LOG", "C:\\App\\~vrb0003.tmp", false, 0},
      {JournalEntry::kAttributes, "C:\\App\\a.txt", "", false, 0x27},
      {JournalEntry::kFolder, "C:\\App\\docs", "", false, 0},
      {JournalEntry::kFont, "ours.ttf", "", false, 0},
      {JournalEntry::kFirewall, "8080;Ours;1;0\r\n", "", false, 0},
      {JournalEntry::kComServer, "C:\\App\\a.dll", "", false, 0},
      {JournalEntry::kTypeLibrary, "C:\\App\\a.tlb", "", false, 0},
      {JournalEntry::kDone, "", "", false, 0},
  };
  for (const Line& l : lines) {
    JournalEntry e;
    e.kind = l.kind;
    e.path = l.path;
    e.copy = l.copy;
    e.toRecycleBin = l.toRecycleBin;
    e.attributes = l.attributes;
    const std::string text = JournalLine(e);
    // The journal holds one entry per line, so a line break inside a field, as in the firewall
    // rule above, must be encoded. Otherwise the rest of the rule would be read as an entry of its
    // own.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    JournalEntry back;
    ASSERT_TRUE(ParseJournalLine(text, &back)) << text;
    EXPECT_EQ(back.kind, e.kind) << text;
    EXPECT_EQ(back.path, e.path) << text;
    EXPECT_EQ(back.copy, e.copy) << text;
    EXPECT_EQ(back.toRecycleBin, e.toRecycleBin) << text;
    EXPECT_EQ(back.attributes, e.attributes) << text;
  }
  // Each of these fails in its own way, such as a missing field, a field without its x mark, a
  // negative number or words after an entry that takes none. A torn or damaged line must be
  // refused as a whole.
  for (const char* bad : {"", "file", "file 41", "aside x41", "attrs x41 -1", "done now", "folder x", "value HKLM"}) {
    JournalEntry e;
    EXPECT_FALSE(ParseJournalLine(bad, &e)) << bad;
  }
}

TEST_F(Rollback, JournalNamesDifferForKeysThatShareTheirLetters) {
  EXPECT_NE(JournalPath("My App", "1"), JournalPath("My-App", "1"));
  EXPECT_NE(JournalPath("My App", "1"), JournalPath("My App", "2"));
  EXPECT_EQ(JournalPath("My App", "1"), JournalPath("My App", "1"));
  EXPECT_NE(EarlierVersionJournalPath("My App"), EarlierVersionJournalPath("My-App"));
  EXPECT_EQ(EarlierVersionJournalPath("My App").rfind("C:\\Temp\\Vorlune Rollback My", 0), 0u);
}

TEST_F(Rollback, HeaderReadsBackWithItsToken) {
  std::string token;
  ASSERT_TRUE(ParseJournalHeader(JournalHeader("0123ABCD"), &token));
  EXPECT_EQ(token, "0123ABCD");
  for (const char* bad : {"", "journal", "journal 2", "journal 1 0123ABCD", "journal 2 0123ABCD more", "done"})
    EXPECT_FALSE(ParseJournalHeader(bad, &token)) << bad;
}

// An administrator's run keeps its journal where only administrators can
// change files and its anchor in HKLM; any other run in the user's places.
TEST_F(Rollback, TheJournalAndItsAnchorLieWhereOnlyTheRunsEqualsCanChangeThem) {
  struct Case {
    bool admin;
    const char* folder;
    const char* anchorRoot;
  };
  for (const Case& c : {Case{true, "C:\\Windows\\Vorlune Rollback Demo-", "HKLM"},
                        Case{false, "C:\\Temp\\Vorlune Rollback Demo-", "HKCU"}}) {
    fake::machine().admin = c.admin;
    fake::denyRegistryWrites("HKLM", !c.admin);
    ASSERT_TRUE(StartRollbackJournal(kName)) << c.admin;
    const std::string journal = anchoredJournal();
    EXPECT_EQ(journal.rfind(c.folder, 0), 0u) << journal;
    EXPECT_TRUE(fake::regKeyExists(std::string(c.anchorRoot) + "\\" + kAnchorKey)) << c.admin;
    installed("C:\\App\\app.exe", "app 2.0");
    AbandonJournal();
    EXPECT_EQ(FinishEarlierJournal(kName), "Restored file: C:\\App\\app.exe\r\n");
    EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 1.0");
    EXPECT_FALSE(fake::exists(journal));
    EXPECT_TRUE(anchorKeysGone());
  }
}

// Journals that no anchor of ours names, as any program of the user could
// put them where journals lie: none is acted on, none is deleted, and the
// ones a run can see are reported.
TEST_F(Rollback, AJournalWithoutItsAnchorIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<std::string()> plant;  // returns the planted file
    bool reported;
  };
  const Case cases[] = {
      {"at_the_place_of_the_earlier_format",
       [] {
         fake::putFile(EarlierVersionJournalPath(kName), plantedLines());
         return EarlierVersionJournalPath(kName);
       },
       true},
      {"with_a_header_but_no_anchor",
       [] {
         const std::string path = JournalPath(kName, "0123456789ABCDEF");
         fake::putFile(path, JournalHeader("0123456789ABCDEF") + "\r\n" + plantedLines());
         return path;
       },
       false},
      {"anchored_with_another_token",
       [] {
         const std::string path = JournalPath(kName, "0123456789ABCDEF");
         EXPECT_TRUE(WriteJournalAnchor(kName, {"0123456789ABCDEF", path}));
         fake::putFile(path, JournalHeader("FEDCBA9876543210") + "\r\n" + plantedLines());
         return path;
       },
       true},
      {"anchored_without_a_header",
       [] {
         const std::string path = JournalPath(kName, "0123456789ABCDEF");
         EXPECT_TRUE(WriteJournalAnchor(kName, {"0123456789ABCDEF", path}));
         fake::putFile(path, plantedLines());
         return path;
       },
       true},
      {"anchored_in_the_users_hive_for_an_administrators_run",
       [] {
         fake::machine().admin = false;
         const std::string path = JournalPath(kName, "0123456789ABCDEF");
         EXPECT_TRUE(WriteJournalAnchor(kName, {"0123456789ABCDEF", path}));
         fake::machine().admin = true;
         fake::putFile(path, JournalHeader("0123456789ABCDEF") + "\r\n" + plantedLines());
         return path;
       },
       false},
  };
  for (const Case& c : cases) {
    fake::reset();
    earlierState();
    const std::string planted = c.plant();
    const std::string content = fake::fileContent(planted);
    std::string leftAlone;
    EXPECT_EQ(FinishEarlierJournal(kName, &leftAlone), "") << c.name;
    EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 1.0") << c.name;
    EXPECT_EQ(fake::fileContent(planted), content) << c.name;
    EXPECT_EQ(leftAlone.find(planted) != std::string::npos, c.reported) << c.name << ": " << leftAlone;
    // Nor does the next run take the file up as its own journal.
    ASSERT_TRUE(StartRollbackJournal(kName)) << c.name;
    EXPECT_NE(anchoredJournal(), planted) << c.name;
    RollBackInstallation();
    EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 1.0") << c.name;
    EXPECT_EQ(fake::fileContent(planted), content) << c.name;
  }
}

// A cancel before any change (on the folder page) leaves neither journal
// nor anchor.
TEST_F(Rollback, ACancelBeforeAnyChangeLeavesNoAnchor) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  ASSERT_TRUE(fake::exists(journal));
  EXPECT_EQ(RollBackInstallation(), "");
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
}

// What the undo could not give back stays in the journal, under its
// anchor, until a later run can.
TEST_F(Rollback, WhatCouldNotBeUndoneKeepsItsAnchorForTheNextRun) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  const std::string journal = anchoredJournal();
  installed("C:\\App\\app.exe", "app 2.0");
  const plat::Handle held = fake::holdOpen("C:\\App\\app.exe", 0);
  bool complete = true;
  RollBackInstallation(&complete);
  fake::release(held);
  ASSERT_FALSE(complete);
  EXPECT_EQ(anchoredJournal(), journal);
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 2.0");
  // The next run goes on with the same journal, and its undo takes both.
  ASSERT_TRUE(StartRollbackJournal(kName));
  EXPECT_EQ(anchoredJournal(), journal);
  installed("C:\\App\\new.txt", "new in 2.0");
  EXPECT_TRUE(RollBackInstallation(&complete).find("Restored file: C:\\App\\app.exe") != std::string::npos);
  EXPECT_TRUE(complete);
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 1.0");
  EXPECT_FALSE(fake::exists("C:\\App\\new.txt"));
  EXPECT_FALSE(fake::exists(journal));
  EXPECT_TRUE(anchorKeysGone());
}

// A finished run whose kept copy could not be deleted leaves its journal;
// the next run goes on with it, and its rollback gives back only its own
// changes: the finished run's file stays, its copy goes.
TEST_F(Rollback, TheRollbackOfTheNextRunKeepsWhatAFinishedRunDid) {
  ASSERT_TRUE(StartRollbackJournal(kName));
  installed("C:\\App\\app.exe", "app 2.0");
  ASSERT_EQ(keptCopies().size(), 1u);
  const std::string copy = keptCopies()[0].substr(0, keptCopies()[0].rfind(' '));
  const plat::Handle held = fake::holdOpen(copy, 0);
  CommitInstallation();
  fake::release(held);
  ASSERT_TRUE(fake::exists(copy));
  ASSERT_FALSE(anchoredJournal().empty());
  ASSERT_TRUE(StartRollbackJournal(kName));
  installed("C:\\App\\app.exe", "app 3.0");
  bool complete = false;
  RollBackInstallation(&complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(fake::fileContent("C:\\App\\app.exe"), "app 2.0");
  EXPECT_TRUE(keptCopies().empty());
  EXPECT_TRUE(anchorKeysGone());
}

// An anchor whose journal went (the run died between the two) is dropped.
TEST_F(Rollback, AnAnchorWithoutItsJournalIsDropped) {
  ASSERT_TRUE(WriteJournalAnchor(kName, {"0123456789ABCDEF", JournalPath(kName, "0123456789ABCDEF")}));
  std::string leftAlone;
  EXPECT_EQ(FinishEarlierJournal(kName, &leftAlone), "");
  EXPECT_EQ(leftAlone, "");
  EXPECT_TRUE(anchorKeysGone());
}

// Removing one product's anchor keeps another's, and whatever else is in
// the keys.
TEST_F(Rollback, RemovingAnAnchorKeepsTheOthers) {
  ASSERT_TRUE(WriteJournalAnchor("Other", {"1", "C:\\Windows\\other.jnl"}));
  ASSERT_TRUE(StartRollbackJournal(kName));
  CommitInstallation();
  JournalAnchor other;
  ASSERT_TRUE(ReadJournalAnchor("Other", &other));
  EXPECT_EQ(other.token, "1");
  EXPECT_EQ(other.path, "C:\\Windows\\other.jnl");
  RemoveJournalAnchor("Other");
  EXPECT_TRUE(anchorKeysGone());
  fake::regPutString("HKLM\\Software\\Vorlune Setup", "Kept", "by someone");
  ASSERT_TRUE(StartRollbackJournal(kName));
  CommitInstallation();
  EXPECT_FALSE(fake::regKeyExists(std::string("HKLM\\") + kAnchorKey));
  EXPECT_TRUE(fake::regKeyExists("HKLM\\Software\\Vorlune Setup"));
}

// A new journal never takes over a file that is there already.
TEST_F(Rollback, ANewJournalIsANewFile) {
  const std::string path = JournalPath(kName, "0123456789ABCDEF");
  fake::putFile(path, plantedLines());
  EXPECT_FALSE(CreateJournal(path, "0123456789ABCDEF"));
  EXPECT_FALSE(JournalOpen());
  EXPECT_EQ(fake::fileContent(path), plantedLines());
}

}  // namespace
