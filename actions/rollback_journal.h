// The rollback journal of an installation: an append-only file with one
// line for every change the installation is about to make, written before
// the change, so that the change can be undone after a cancel, a fatal
// error, or a crash of this process (the next run of the same setup, or the
// uninstaller, finishes what is left).
//
// The first line is the header of the format (version 2):
//   journal 2 <token>            the token of the journal's anchor
//                                (actions/rollback_anchor.h)
// A journal without it was written by version 1 of the format, before
// journals had anchors; nothing tells who wrote such a file, and it is never
// acted on.
//
// The lines after it (fields split by one blank; paths and data as hex fields):
//   file x<path>                 a file this run made
//   aside x<path> x<copy> [bin]  an earlier file renamed to <copy> in its
//                                folder (bin: it was to go to the recycle bin)
//   copy x<path> x<copy>         an earlier file copied to <copy>, changed in place
//   attrs x<path> <number>       the attributes of an earlier file before
//   folder x<path>               a folder this run made
//   font x<file>                 a font resource this run loaded
//   firewall x<line>             a firewall rule line this run added
//   com x<path>, typelib x<path> a COM server or type library this run
//                                brought and registered
//   value ... / key ...          the registry lines of uninstall/registry_changes.h
//   done                         the installation finished: keep everything
// A last line without its line break was cut off by a crash; the change it
// announced never began and the line is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct JournalEntry {
  enum Kind {
    kNone, kFile, kAside, kCopy, kAttributes, kFolder, kFont, kFirewall, kComServer, kTypeLibrary, kRegistry, kDone
  };
  Kind kind = kNone;
  std::string path;  // the file, folder, font file or firewall line
  std::string copy;  // kAside, kCopy
  bool toRecycleBin = false;
  std::uint32_t attributes = 0;
  std::string line;  // the line itself (kRegistry lines go to the registry undo as they are)
};

std::string JournalHeader(const std::string& token);
// False for a line that is not a version 2 header.
bool ParseJournalHeader(const std::string& line, std::string* token);

std::string JournalLine(const JournalEntry& entry);
// False for a line that is none of the above.
bool ParseJournalLine(const std::string& line, JournalEntry* out);

// Where the journal of the product `uninstallName` with this token lives.
// An administrator's run keeps it in the Windows folder, where no other user
// can create, change, rename or delete a file: in the temporary folder (the
// user's own) any program of the user could swap it for one of its own, and
// the token it would need stands in the anchor, which every user can read.
// Any other run keeps it in the temporary folder: whoever can plant a
// journal there gains nothing the run has not got already.
std::string JournalPath(const std::string& uninstallName, const std::string& token);
// Where version 1 of the format kept the product's journal (the temporary
// folder, no token in the name).
std::string EarlierVersionJournalPath(const std::string& uninstallName);
// The log of a rollback, in the temporary folder, where the user can read
// it: the installation's own log lies in the folders the rollback gives back.
std::string RollbackLogPath(const std::string& uninstallName);

// The complete lines of a journal file, its header included; none when it
// is missing.
std::vector<std::string> ReadJournal(const std::string& path);
// The lines after the header, when the file's header carries `token`;
// false (no lines) for any other file, and when it is missing.
bool ReadOwnJournal(const std::string& path, const std::string& token, std::vector<std::string>* lines);
// Writes the journal anew, the header first; false when it could not be.
bool RewriteJournal(const std::string& path, const std::string& token, const std::vector<std::string>& lines);

// The open journal of this run: a new file with its header (false when a
// file of that name is there), or the run's own journal that an earlier run
// left (its header checked by the caller), appended to.
bool CreateJournal(const std::string& path, const std::string& token);
bool ContinueJournal(const std::string& path);
bool JournalOpen();
// Appends the line; it is in the system's hands (a crash of this process
// keeps it) when this returns true.
bool AppendJournal(const JournalEntry& entry);
void CloseJournal();
