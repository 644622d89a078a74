// Undoing the lines of a rollback journal. Each undo is safe to repeat: a
// crash during the rollback leaves the journal as it was, and the next run
// goes through it again from its end.
//
// Nothing is removed that this run did not make, and no link is followed:
// a file or folder of ours that has since become a link (or lies behind a
// folder of ours that has) is left alone, since what it leads to is not ours.
#include <vector>

#include "actions/type_libraries.h"
#include "actions/fonts.h"
#include "actions/rollback.h"
#include "actions/rollback_journal.h"
#include "platform/files.h"
#include "platform/system.h"
#include "report/install_log.h"
#include "sg_core/file_tests.h"
#include "sg_core/folders.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "uninstall/registry_changes.h"
#include "uninstall/uninstall_phases.h"

namespace {

bool exists(const std::string& path) { return plat::getFileAttributes(path) != plat::kInvalidAttributes; }

bool isPlainFile(const std::string& path) {
  const std::uint32_t a = plat::getFileAttributes(path);
  return a != plat::kInvalidAttributes && !(a & plat::kAttrDirectory) && !IsReparsePoint(a);
}

// True when a folder that this journal made lies on the path and is a link
// now.
bool behindLinkOfOurs(const std::string& path, const std::vector<JournalEntry>& entries) {
  for (const JournalEntry& e : entries)
    if (e.kind == JournalEntry::kFolder && path.size() > e.path.size() && path[e.path.size()] == '\\' &&
        EqualsIgnoringCase(path.substr(0, e.path.size()), e.path) && IsFolderLink(e.path))
      return true;
  return false;
}

// The earlier file comes back from its copy: what lies at its place now is
// this run's and goes first.
bool putBack(const JournalEntry& e) {
  if (!exists(e.copy)) return true;  // never moved, or already back
  if (exists(e.path)) {
    if (!isPlainFile(e.path)) return false;
    SetReadOnly(e.path, false);
    if (!plat::moveFileEx(e.copy, e.path, plat::kMoveFileReplaceExisting) && !(RemoveFile(e.path) &&
        plat::moveFile(e.copy, e.path)))
      return false;
    return true;
  }
  return plat::moveFile(e.copy, e.path);
}

struct Undone {
  bool done = true;
  std::string line;  // for the log; empty: nothing worth saying
};

Undone undo(const JournalEntry& e, const std::vector<JournalEntry>& entries) {
  Undone u;
  switch (e.kind) {
    case JournalEntry::kFile:
      if (!exists(e.path)) return u;
      if (!isPlainFile(e.path) || behindLinkOfOurs(e.path, entries)) {
        u.line = "Left (not a file of ours): " + e.path;
        return u;
      }
      u.done = RemoveFile(e.path);
      u.line = (u.done ? "Removed file: " : "Could not remove file: ") + e.path;
      return u;
    case JournalEntry::kAside:
    case JournalEntry::kCopy:
      if (!exists(e.copy)) return u;
      if (behindLinkOfOurs(e.path, entries)) {
        u.line = "Left (behind a link): " + e.path;
        return u;
      }
      u.done = putBack(e);
      u.line = (u.done ? "Restored file: " : "Could not restore file: ") + e.path + (u.done ? "" : " (kept as " + e.copy + ")");
      return u;
    case JournalEntry::kAttributes:
      if (isPlainFile(e.path)) plat::setFileAttributes(e.path, e.attributes);
      return u;
    case JournalEntry::kFolder:
      // Only when empty: what another put in it since is not ours.
      if (!DirectoryExists(e.path) || IsFolderLink(e.path) || behindLinkOfOurs(e.path, entries)) return u;
      if (RemoveFolder(e.path)) u.line = "Removed folder: " + e.path;
      return u;
    case JournalEntry::kFont:
      RemoveFontResourceFile(e.path);
      return u;
    case JournalEntry::kComServer: {
      // Before the file goes (the undo runs newest first): its own entry
      // point takes its registration out again.
      std::int32_t result = 0;
      if (isPlainFile(e.path) && plat::callLibraryFunction(e.path, "DllUnregisterServer", &result))
        u.line = "Unregistered COM server: " + e.path;
      return u;
    }
    case JournalEntry::kTypeLibrary:
      if (isPlainFile(e.path) && UnregisterTypeLibrary(e.path)) u.line = "Unregistered type library: " + e.path;
      return u;
    case JournalEntry::kFirewall:
      removeFirewallRules({e.path});
      u.line = "Removed firewall rule: " + e.path;
      return u;
    case JournalEntry::kRegistry: {
      u.done = undoRegistryChanges({e.line}).empty();
      RegistryChange change;
      parseRegistryChange(e.line, &change);
      const std::string where = RootCode(change.root) + "\\" + change.key;
      if (change.kind == RegistryChange::kCreatedKey)
        u.line = (u.done ? "Removed registry key: " : "Could not remove registry key: ") + where;
      else
        u.line = (u.done ? "Restored registry value: " : "Could not restore registry value: ") + where + "\\" +
                 change.name;
      return u;
    }
    case JournalEntry::kNone:
    case JournalEntry::kDone:
      return u;
  }
  return u;
}

}  // namespace

std::string UndoJournalLines(const std::vector<std::string>& lines, std::vector<std::string>* left) {
  std::vector<JournalEntry> entries;
  for (const std::string& line : lines) {
    JournalEntry e;
    if (ParseJournalLine(line, &e)) entries.push_back(e);
  }
  std::string log;
  left->clear();
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    const Undone u = undo(*e, entries);
    if (!u.line.empty()) log += u.line + "\r\n";
    if (!u.done) left->insert(left->begin(), e->line);
  }
  return log;
}

void DropRestoreCopies(const std::vector<std::string>& lines, std::vector<std::string>* left) {
  left->clear();
  for (const std::string& line : lines) {
    JournalEntry e;
    if (!ParseJournalLine(line, &e) || (e.kind != JournalEntry::kAside && e.kind != JournalEntry::kCopy)) continue;
    if (!exists(e.copy)) continue;
    const bool gone = e.toRecycleBin ? RemoveFile(e.copy, kRemoveToRecycleBin) : RemoveFile(e.copy);
    if (!gone && exists(e.copy)) left->push_back(line);
  }
}
