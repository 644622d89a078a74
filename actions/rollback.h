// Rollback of a cancelled or failed installation (settings flag RollBack):
// while the installation changes the machine, every change is announced to
// the journal (actions/rollback_journal.h) before it is made, and earlier
// files are kept under another name in their own folder; a confirmed cancel
// or a fatal error then undoes the run, a finished run drops what was kept.
#pragma once

#include <string>
#include <vector>

// The settings ask for a rollback.
bool RollbackWanted();

// Anchors and opens a journal of the product `uninstallName` and starts
// announcing changes to it. A journal an earlier run left must be finished
// first (FinishEarlierJournal); what is still listed in it is continued.
// False when the journal or its anchor could not be made: the installation
// then runs as it would without rollback.
bool StartRollbackJournal(const std::string& uninstallName);
// Changes are being journaled.
bool RollbackActive();

// Changes outside files and the registry, announced by their makers (no-ops
// without a journal): a font resource about to be loaded, a firewall rule
// line about to be added.
void JournalFontResource(const std::string& fileName);
void JournalFirewallRule(const std::string& line);
// A COM server or type library about to be registered. Only one this run
// brought (the file was not there before) is unregistered by the undo: an
// earlier file's registration is the earlier installation's.
void JournalComponentRegistration(const std::string& path, bool typeLibrary);

// Stops journaling without undoing or committing anything: the journal
// stays as a process that dies leaves it.
void AbandonJournal();

// The installation is complete: the journal is marked done, the kept
// earlier files are deleted and the journal goes, then its anchor.
void CommitInstallation();

// Undoes every change of this run, newest first; the journal and the kept
// files go once all is undone (what could not be undone stays listed for
// the next run). Returns the log lines of what was rolled back; *complete
// (may be null) tells whether everything was undone.
std::string RollBackInstallation(bool* complete = nullptr);

// A journal that an earlier run of this product left (it crashed, or the
// machine went down), found through its anchor: one marked done loses its
// kept files, any other is rolled back. Returns the log lines; empty when
// there was none. A file that is not the journal its anchor names, and one
// at the place of version 1 of the format, are left as they are and
// listed in *leftAlone (may be null).
std::string FinishEarlierJournal(const std::string& uninstallName, std::string* leftAlone = nullptr);

// The undo of a journal's lines, newest first; returns the log lines and
// puts the lines that could not be undone, in their order, into *left.
std::string UndoJournalLines(const std::vector<std::string>& lines, std::vector<std::string>* left);
// The kept earlier files of a finished journal are deleted; *left receives
// the lines of those that could not be.
void DropRestoreCopies(const std::vector<std::string>& lines, std::vector<std::string>* left);
