// The progress window and the phase timer.
#pragma once

#include <string>

// Creates and shows the progress window (the caller checks the flag).
void CreateProgressWindow();
// Destroys the progress window if it exists.
void DestroyProgressWindow();
// Shows `text` as the status line, as it stands.
void SetProgressStatus(const std::string& text);
void SetProgressPosition(int percent);
// Restarts the phase timer.
void RestartPhaseTimer();
// Outside automatic mode waits, dispatching messages, until `milliseconds`
// have passed since the phase timer last restarted.
void WaitPhaseDelay(int milliseconds);
// Dispatches waiting messages; true when a destroy or quit message went by.
bool PumpMessages();
