// The change hooks of a journaled installation, its commit and its undo.
#include "actions/rollback.h"

#include <cstdio>
#include <utility>

#include "actions/pending_operations.h"
#include "actions/registry_key.h"
#include "actions/rollback_anchor.h"
#include "actions/rollback_journal.h"
#include "archive/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "sg_core/change_hooks.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "uninstall/registry_changes.h"

namespace {

// The product and the anchor of this run's journal.
std::string journalProduct;
JournalAnchor journalAnchor;
// Paths (lower case) whose state before the run is already kept: a second
// change to them changes only what this run made.
StringSet keptFiles;
StringSet keptAttributes;
// Paths (lower case) of the files this run made where there were none.
StringSet createdFiles;
// Folders (lower case, no trailing separator) this run made: what lies in
// them is this run's, and so in keptFiles.
StringSet madeFolders;
StringSet notedRegistry;
// The entries of this run that kept an earlier file, by path, for a change
// that failed after all.
struct Kept {
  std::string path;
  std::string copy;
  bool renamed = false;
};
std::vector<Kept> keptCopies;
std::uint32_t nextCopyNumber = 0;

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool exists(const std::string& path) { return plat::getFileAttributes(path) != plat::kInvalidAttributes; }

// A free name in the file's own folder: a rename there stays on the volume
// (no copy) and cannot fail for want of space.
std::string freeCopyName(const std::string& path) {
  const std::string folder = FolderPart(path);
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "~vrb%04X.tmp", static_cast<unsigned>(++nextCopyNumber));
    const std::string candidate = JoinPath(folder, name);
    if (!exists(candidate)) return candidate;
  }
}

bool journal(const JournalEntry& entry) { return AppendJournal(entry); }

JournalEntry entryFor(JournalEntry::Kind kind, const std::string& path, const std::string& copy = std::string()) {
  JournalEntry e;
  e.kind = kind;
  e.path = path;
  e.copy = copy;
  return e;
}

bool keep(const std::string& path) { return keptFiles.insert(lower(path)); }

// Moves the earlier file aside (or, when it must keep its content or cannot
// be moved, copies it); the journal line comes first.
bool keepEarlierFile(const std::string& path, bool keepsContent, bool toRecycleBin) {
  if (!keepsContent) {
    JournalEntry e = entryFor(JournalEntry::kAside, path, freeCopyName(path));
    e.toRecycleBin = toRecycleBin;
    // A change the journal does not know of could not be undone.
    if (!journal(e)) return false;
    if (plat::moveFile(path, e.copy)) {
      keptCopies.push_back({path, e.copy, true});
      return true;
    }
    if (toRecycleBin) return false;
  }
  JournalEntry e = entryFor(JournalEntry::kCopy, path, freeCopyName(path));
  if (!journal(e) || !plat::copyFile(path, e.copy, true)) return false;
  keptCopies.push_back({path, e.copy, false});
  return true;
}

void willCreate(const std::string& path) {
  if (!keep(path)) return;
  createdFiles.insert(lower(path));
  journal(entryFor(JournalEntry::kFile, path));
}

bool willChange(const std::string& path, bool keepsContent) {
  if (keptFiles.count(lower(path))) return true;
  if (!keepEarlierFile(path, keepsContent, false)) return false;
  keep(path);
  return true;
}

void changeFailed(const std::string& path) {
  for (auto k = keptCopies.rbegin(); k != keptCopies.rend(); ++k) {
    if (!SamePath(k->path, path)) continue;
    // The earlier file goes back now: the failed change must leave it as
    // it was, also when the installation then goes on to its end.
    if (k->renamed ? (!exists(path) && plat::moveFile(k->copy, path)) : plat::deleteFile(k->copy)) {
      keptFiles.erase(lower(path));
      keptCopies.erase(std::next(k).base());
    }
    return;
  }
}

TakeAway willRemove(const std::string& path, bool toRecycleBin) {
  const std::uint32_t attributes = plat::getFileAttributes(path);
  if (attributes == plat::kInvalidAttributes || (attributes & plat::kAttrDirectory)) return TakeAway::kNotOurs;
  if (keptFiles.count(lower(path))) return TakeAway::kNotOurs;  // what lies there now is this run's
  if (!keepEarlierFile(path, false, toRecycleBin)) return TakeAway::kRefused;
  keep(path);
  return TakeAway::kTakenAway;
}

void willChangeAttributes(const std::string& path, std::uint32_t before) {
  if (keptFiles.count(lower(path)) || !keptAttributes.insert(lower(path))) return;
  JournalEntry e = entryFor(JournalEntry::kAttributes, path);
  e.attributes = before;
  journal(e);
}

void willCreateFolder(const std::string& path) { journal(entryFor(JournalEntry::kFolder, path)); }

std::string folderKey(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return lower(path);
}

void folderMade(const std::string& path) { madeFolders.insert(folderKey(path)); }

bool knownAbsent(const std::string& path) {
  return madeFolders.count(folderKey(FolderPart(path))) && !keptFiles.count(lower(path));
}

void willScheduleAtRestart() { NotePendingOperationsChange(); }

void valueWillChange(plat::KeyHandle root, const std::string& key, const std::string& name) {
  if (RootCode(root).empty() || !IsSafeKeyPath(key)) return;
  if (!notedRegistry.insert(RootCode(root) + "\\" + lower(key) + "\\" + name)) return;
  RegistryChange change;
  change.root = root;
  change.key = key;
  change.name = name;
  RegistryKey open;
  if (open.open(root, key, kRegOpenExisting, plat::kKeyQueryValue) != kRegOpenFailed &&
      !open.readValue(name, &change.before))
    return;  // a value that cannot be read cannot be given back
  JournalEntry e;
  e.kind = JournalEntry::kRegistry;
  e.line = registryChangeLine(change);
  journal(e);
}

void keyWillBeCreated(plat::KeyHandle root, const std::string& key) {
  if (RootCode(root).empty() || !notedRegistry.insert("key " + RootCode(root) + "\\" + lower(key))) return;
  RegistryChange change;
  change.kind = RegistryChange::kCreatedKey;
  change.root = root;
  change.key = key;
  JournalEntry e;
  e.kind = JournalEntry::kRegistry;
  e.line = registryChangeLine(change);
  journal(e);
}

void setHooks(bool on) {
  fileChangeHooks = FileChangeHooks();
  registryChangeHooks = RegistryChangeHooks();
  if (!on) return;
  fileChangeHooks.willCreate = willCreate;
  fileChangeHooks.willChange = willChange;
  fileChangeHooks.changeFailed = changeFailed;
  fileChangeHooks.willRemove = willRemove;
  fileChangeHooks.willChangeAttributes = willChangeAttributes;
  fileChangeHooks.willCreateFolder = willCreateFolder;
  fileChangeHooks.folderMade = folderMade;
  fileChangeHooks.knownAbsent = knownAbsent;
  fileChangeHooks.willScheduleAtRestart = willScheduleAtRestart;
  registryChangeHooks.valueWillChange = valueWillChange;
  registryChangeHooks.keyWillBeCreated = keyWillBeCreated;
}

void forgetRun() {
  setHooks(false);
  CloseJournal();
  keptFiles.clear();
  keptAttributes.clear();
  createdFiles.clear();
  madeFolders.clear();
  notedRegistry.clear();
  keptCopies.clear();
}

// The journal goes when nothing is left in it, and its anchor after it (a
// run that dies in between leaves an anchor without a journal, which the
// next run drops); else it keeps what is left for the next run.
void finishJournalFile(const std::string& product, const JournalAnchor& anchor, const std::vector<std::string>& left) {
  if (!left.empty()) {
    RewriteJournal(anchor.path, anchor.token, left);
    return;
  }
  if (RemoveFile(anchor.path) || !exists(anchor.path)) RemoveJournalAnchor(product);
}

// A journal's lines up to its last "done" are of runs that finished (a run
// that goes on with a journal an earlier one could not finish appends after
// them): only their kept copies go. The lines after it are undone. *left
// receives what could not be done, "done" still between the two parts.
std::string finishLines(const std::vector<std::string>& lines, std::vector<std::string>* left) {
  std::size_t finished = 0;
  JournalEntry e;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (ParseJournalLine(lines[i], &e) && e.kind == JournalEntry::kDone) finished = i + 1;
  const auto split = lines.begin() + static_cast<std::ptrdiff_t>(finished);
  DropRestoreCopies(std::vector<std::string>(lines.begin(), split), left);
  if (!left->empty()) left->push_back("done");
  std::vector<std::string> open;
  const std::string log = UndoJournalLines(std::vector<std::string>(split, lines.end()), &open);
  // One by one: a range insert would bring its own copy of the list's
  // insertion code, used nowhere else.
  for (std::string& line : open) left->push_back(std::move(line));
  return log;
}

}  // namespace

bool RollbackWanted() { return settings.ProductFlags.word2Has(kWord2RollBack); }

bool StartRollbackJournal(const std::string& uninstallName) {
  forgetRun();
  journalProduct = uninstallName;
  std::vector<std::string> lines;
  // What the earlier run's journal still lists stays in it, to be undone
  // with this run's changes.
  if (ReadJournalAnchor(uninstallName, &journalAnchor) &&
      ReadOwnJournal(journalAnchor.path, journalAnchor.token, &lines) && ContinueJournal(journalAnchor.path)) {
    setHooks(true);
    return true;
  }
  journalAnchor.token = NewJournalToken();
  journalAnchor.path = JournalPath(uninstallName, journalAnchor.token);
  // The anchor before the file: a journal is never without its anchor, so
  // one without is none of ours.
  if (!WriteJournalAnchor(uninstallName, journalAnchor)) return false;
  if (!CreateJournal(journalAnchor.path, journalAnchor.token)) {
    RemoveJournalAnchor(uninstallName);
    return false;
  }
  setHooks(true);
  return true;
}

bool RollbackActive() { return JournalOpen(); }

void JournalFontResource(const std::string& fileName) {
  if (RollbackActive()) journal(entryFor(JournalEntry::kFont, fileName));
}

void JournalFirewallRule(const std::string& line) {
  if (RollbackActive()) journal(entryFor(JournalEntry::kFirewall, line));
}

void JournalComponentRegistration(const std::string& path, bool typeLibrary) {
  if (RollbackActive() && createdFiles.count(lower(path)))
    journal(entryFor(typeLibrary ? JournalEntry::kTypeLibrary : JournalEntry::kComServer, path));
}

void AbandonJournal() { forgetRun(); }

void CommitInstallation() {
  if (!RollbackActive()) return;
  JournalEntry done;
  done.kind = JournalEntry::kDone;
  journal(done);
  forgetRun();
  std::vector<std::string> lines, left;
  ReadOwnJournal(journalAnchor.path, journalAnchor.token, &lines);
  finishLines(lines, &left);
  finishJournalFile(journalProduct, journalAnchor, left);
}

std::string RollBackInstallation(bool* complete) {
  if (complete) *complete = true;
  if (!RollbackActive()) return std::string();
  forgetRun();
  std::vector<std::string> lines, left;
  ReadOwnJournal(journalAnchor.path, journalAnchor.token, &lines);
  const std::string log = finishLines(lines, &left);
  finishJournalFile(journalProduct, journalAnchor, left);
  if (complete) *complete = left.empty();
  return log;
}

std::string FinishEarlierJournal(const std::string& uninstallName, std::string* leftAlone) {
  std::string notOurs;
  const std::string earlier = EarlierVersionJournalPath(uninstallName);
  if (exists(earlier)) notOurs += "Left alone (a journal without anchor): " + earlier + "\r\n";
  JournalAnchor anchor;
  std::vector<std::string> lines;
  const bool anchored = ReadJournalAnchor(uninstallName, &anchor);
  const bool own = anchored && ReadOwnJournal(anchor.path, anchor.token, &lines);
  if (anchored && !own) {
    // The anchor is ours and names nothing of ours (any more): it goes, the
    // file there stays.
    if (exists(anchor.path)) notOurs += "Left alone (not the journal its anchor names): " + anchor.path + "\r\n";
    RemoveJournalAnchor(uninstallName);
  }
  if (leftAlone) *leftAlone = notOurs;
  if (!own) return std::string();
  forgetRun();
  std::vector<std::string> left;
  const std::string log = finishLines(lines, &left);
  finishJournalFile(uninstallName, anchor, left);
  return log;
}
