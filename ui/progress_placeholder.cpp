// placeholder until the progress window lands
#include "ui/progress.h"

void CreateProgressWindow() {}
void DestroyProgressWindow() {}
void SetProgressStatus(const std::string&) {}
void SetProgressPosition(int) {}
void RestartPhaseTimer() {}
void WaitPhaseDelay(int) {}
bool PumpMessages() { return false; }
