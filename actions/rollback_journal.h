// The rollback journal of an installation: an append-only file with one
// line for every change the installation is about to make, written before
// the change, so that the change can be undone after a cancel, a fatal
// error, or a crash of this process (the next run of the same setup, or the
// uninstaller, finishes what is left).
//
// Lines (fields split by one blank; paths and data as hex fields):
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

std::string JournalLine(const JournalEntry& entry);
// False for a line that is none of the above.
bool ParseJournalLine(const std::string& line, JournalEntry* out);

// Where the journal of the product `uninstallName` lives: the temporary
// folder, under a name made from the product's uninstall key, so that the
// next run of the same setup and its uninstaller find it.
std::string JournalPath(const std::string& uninstallName);
// The log of a rollback, beside it: the installation's own log lies in the
// folders the rollback gives back.
std::string RollbackLogPath(const std::string& uninstallName);

// The complete lines of a journal file; none when it is missing.
std::vector<std::string> ReadJournal(const std::string& path);

// The open journal of this run.
bool OpenJournal(const std::string& path);
bool JournalOpen();
// Appends the line; it is in the system's hands (a crash of this process
// keeps it) when this returns true.
bool AppendJournal(const JournalEntry& entry);
void CloseJournal();
