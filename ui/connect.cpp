// The user interface offers itself to the lower layers through hooks, so
// the failure reports and endProcess never depend on the windows directly.
#include "report/ui_hooks.h"
#include "run/end_process.h"
#include "sg_core/file_specs.h"
#include "ui/pages.h"
#include "ui/progress.h"

void ConnectUserInterface() {
  reportLanguageString = LanguageString;
  reportOwnerWindow = [] { return static_cast<std::uintptr_t>(QuestionOwner()); };
  reportAskYesNo = AskYesNo;
  reportRunSummaryPage = RunSummaryPage;
  endProcessHooks.destroyProgressWindow = DestroyProgressWindow;
  endProcessHooks.dispatchMessages = [] { PumpMessages(); };
  // Long file searches keep the windows painted.
  fileSearchMessagePump = [](int limit) { PumpMessages(limit); };
}
