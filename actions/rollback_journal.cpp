#include "actions/rollback_journal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/system.h"
#include "sg_core/disk_file.h"
#include "sg_core/paths.h"
#include "sg_core/remove_rename.h"
#include "sg_core/temp_files.h"
#include "sg_core/whole_file.h"
#include "uninstall/registry_changes.h"

namespace {

DiskFile journal;

struct KindName {
  JournalEntry::Kind kind;
  const char* name;
};
// These words are the file format: renaming one makes journals left by earlier runs unparsable.
// kRegistry is missing because its lines are carried verbatim.
constexpr KindName kKindNames[] = {
    {JournalEntry::kFile, "file"},        {JournalEntry::kAside, "aside"},   {JournalEntry::kCopy, "copy"},
    {JournalEntry::kAttributes, "attrs"}, {JournalEntry::kFolder, "folder"}, {JournalEntry::kFont, "font"},
    {JournalEntry::kFirewall, "firewall"}, {JournalEntry::kComServer, "com"},  {JournalEntry::kTypeLibrary, "typelib"},
    {JournalEntry::kDone, "done"},
};

// Runs of blanks yield no empty fields, so f[0] exists whenever the result is not empty.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

constexpr char kHeaderWord[] = "journal";
constexpr char kFormatVersion[] = "2";

// A file name part made of the key's letters and digits, and a hash of the
// whole key, so that two keys that differ only in other characters do not
// share a journal.
std::string journalName(const std::string& uninstallName) {
  std::string safe;
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : uninstallName) {
    hash = (hash ^ c) * 16777619u;
    if (safe.size() < 40 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      safe += static_cast<char>(c);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "-%08X", static_cast<unsigned>(hash));
  return "Vorlune Rollback " + safe + tail;
}

bool writeLine(const std::string& text) {
  // One write per line, straight to the system: nothing waits in a buffer
  // of this process when it dies.
  const std::string line = text + "\r\n";
  return journal.Write(line.data(), static_cast<std::int32_t>(line.size()));
}

}  // namespace

std::string JournalHeader(const std::string& token) {
  return std::string(kHeaderWord) + " " + kFormatVersion + " " + token;
}

bool ParseJournalHeader(const std::string& line, std::string* token) {
  const std::vector<std::string> f = fields(line);
  if (f.size() != 3 || f[0] != kHeaderWord || f[1] != kFormatVersion) return false;
  *token = f[2];
  return true;
}

std::string JournalLine(const JournalEntry& e) {
  if (e.kind == JournalEntry::kRegistry) return e.line;
  std::string name;
  for (const KindName& k : kKindNames)
    if (k.kind == e.kind) name = k.name;
  switch (e.kind) {
    case JournalEntry::kDone: return name;
    case JournalEntry::kAside:
      return name + " " + HexField(e.path) + " " + HexField(e.copy) + (e.toRecycleBin ? " bin" : "");
    case JournalEntry::kCopy: return name + " " + HexField(e.path) + " " + HexField(e.copy);
    case JournalEntry::kAttributes: return name + " " + HexField(e.path) + " " + std::to_string(e.attributes);
    default: return name + " " + HexField(e.path);
  }
}

bool ParseJournalLine(const std::string& line, JournalEntry* out) {
  *out = JournalEntry();
  // Kept for every kind, because UndoJournalLines hands this text back for entries it could not
  // undo.
  out->line = line;
  const std::vector<std::string> f = fields(line);
  if (f.empty()) return false;
  // The parsed change is only a validity check here; the undo parses the kept line again.
  if (f[0] == "value" || f[0] == "key") {
    RegistryChange change;
    if (!parseRegistryChange(line, &change)) return false;
    out->kind = JournalEntry::kRegistry;
    return true;
  }
  for (const KindName& k : kKindNames)
    if (f[0] == k.name) out->kind = k.kind;
  switch (out->kind) {
    case JournalEntry::kNone: return false;
    case JournalEntry::kDone: return f.size() == 1;
    case JournalEntry::kAside:
      // A fourth field other than "bin" leaves the flag false, and the line then fails the size
      // check below.
      out->toRecycleBin = f.size() == 4 && f[3] == "bin";
      return (f.size() == 3 || out->toRecycleBin) && ParseHexField(f[1], &out->path) &&
             ParseHexField(f[2], &out->copy) && !out->path.empty() && !out->copy.empty();
    case JournalEntry::kCopy:
      return f.size() == 3 && ParseHexField(f[1], &out->path) && ParseHexField(f[2], &out->copy) &&
             !out->path.empty() && !out->copy.empty();
    case JournalEntry::kAttributes:
      // Checked beforehand because strtoul would also accept a sign or stop quietly at a stray
      // character. Ten digits hold the largest 32-bit value, 4294967295.
      if (f.size() != 3 || f[2].find_first_not_of("0123456789") != std::string::npos || f[2].size() > 10) return false;
      out->attributes = static_cast<std::uint32_t>(std::strtoul(f[2].c_str(), nullptr, 10));
      return ParseHexField(f[1], &out->path) && !out->path.empty();
    default: return f.size() == 2 && ParseHexField(f[1], &out->path) && !out->path.empty();
  }
}

std::string JournalPath(const std::string& uninstallName, const std::string& token) {
  const std::string name = journalName(uninstallName) + " " + token + ".jnl";
  return plat::isUserAdministrator() ? JoinPath(plat::getWindowsDirectory(), name) : TemporaryFolder() + name;
}

std::string EarlierVersionJournalPath(const std::string& uninstallName) {
  return TemporaryFolder() + journalName(uninstallName) + ".jnl";
}

std::string RollbackLogPath(const std::string& uninstallName) {
  return TemporaryFolder() + journalName(uninstallName) + ".LOG";
}

std::vector<std::string> ReadJournal(const std::string& path) {
  std::string text;
  std::vector<std::string> lines;
  // An unreadable file gives the same empty list as a missing one.
  if (ReadWholeFile(path, text) != kFileOk) return lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // no line break: cut off
    std::string line = text.substr(at, end - at);
    // "done\r\nfi" yields just "done": its "\r" goes here, and the unfinished "fi" never gets this
    // far.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool ReadOwnJournal(const std::string& path, const std::string& token, std::vector<std::string>* lines) {
  lines->clear();
  std::vector<std::string> all = ReadJournal(path);
  std::string found;
  if (all.empty() || !ParseJournalHeader(all.front(), &found) || found != token) return false;
  lines->assign(all.begin() + 1, all.end());
  return true;
}

bool RewriteJournal(const std::string& path, const std::string& token, const std::vector<std::string>& lines) {
  std::string text = JournalHeader(token) + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return WriteWholeFile(path, text) == kFileOk;
}

bool CreateJournal(const std::string& path, const std::string& token) {
  // A new file only: one that is there already is not this run's.
  if (journal.Open(path, kModeCreateNew | kModeShareRead) != kFileOk) return false;
  if (writeLine(JournalHeader(token))) return true;
  journal.Close();
  RemoveFile(path);
  return false;
}

bool ContinueJournal(const std::string& path) {
  return journal.Open(path, kModeOpenExisting | kModeAppend | kModeShareRead) == kFileOk;
}

bool JournalOpen() { return journal.IsOpen(); }

bool AppendJournal(const JournalEntry& entry) {
  return journal.IsOpen() && writeLine(JournalLine(entry));
}

void CloseJournal() { journal.Close(); }
