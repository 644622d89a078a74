// The rollback of one installation as the sequence sees it: the journal
// opened before the folder step, the commit once the work is done, and the
// undo when the process ends before that (a confirmed cancel, a fatal error,
// an error box that ends the run).
#pragma once

// A journal that an earlier run of this product left is finished first.
void finishEarlierRun();
// With the settings' RollBack bit: the journal opens and changes are
// journaled from here on.
void beginRollbackJournal();
// The machine is changed from here on: an undo now tells the user.
void markWorkBegun();
// The work is done: what was kept for the undo goes.
void commitInstallation();
// The end-of-process hook: undoes an unfinished run, logs what was undone
// and tells the user.
void rollBackUnfinishedRun();
