// The progress window and the phase timer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

extern plat::WindowHandle progressWindow;  // 0 when there is none
extern plat::WindowHandle progressBar;     // its control 1007, or 0

// Creates and shows the modeless progress window (the caller checks the
// settings flag), owned by the background window.
void CreateProgressWindow();
// Destroys the progress window if it exists.
void DestroyProgressWindow();
// Moves a window to one of the nine DialogPosition places of the work area
// (or of the screen); other positions leave it where it is.
void PlaceProgressWindow(plat::WindowHandle window, int position, bool useWorkArea);
// Shows `text` as the status line, as it stands.
void SetProgressStatus(const std::string& text);
// The status line for one file of many. Repainting it for every file cost
// more than writing the small files themselves, and nobody reads fifty
// names a second: a line that comes within kFileStatusInterval of the last
// one shown is held instead, and shown by ShowPendingProgressStatus unless
// another status line replaces it first. The messages are left to the
// caller's loop, which dispatches them for every file anyway.
constexpr std::uint32_t kFileStatusInterval = 50;  // milliseconds: 20 lines a second
void SetProgressFileStatus(const std::string& text);
// Shows the file line held last, so the last file's name is always shown.
void ShowPendingProgressStatus();
// printf-style status line, for formats of the program's own.
void SetProgressStatusf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void SetProgressPosition(int percent);
// Restarts the phase timer.
void RestartPhaseTimer();
// Outside automatic mode waits, dispatching messages, until `milliseconds`
// have passed since the phase timer last restarted.
void WaitPhaseDelay(int milliseconds);
// Dispatches the waiting messages (at most `limit` when it is not negative);
// true when a destroy or quit message went by.
bool PumpMessages(int limit = -1);
// PumpMessages for a loop over many small units of work (the files of an
// extraction): under Wine every look at the message queue is a round trip
// to the server and to the X display, which for small files cost more than
// writing them. Within kPumpInterval of the last look the messages wait;
// the window still answers at least 50 times a second, sooner than a
// person notices.
constexpr std::uint32_t kPumpInterval = 20;  // milliseconds
void PumpMessagesNowAndThen();
