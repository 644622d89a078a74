// Test tool for the Wine harness itself: shows its raw command line in a
// message box, then asks a yes/no question and exits with 40 + the answer
// (46 for Yes, 47 for No). "--hang" in the command line makes it wait
// forever instead, for the harness's time-limit test.
#include <string>

#include "platform/system.h"
#include "platform/ui.h"

int main() {
  std::string commandLine = plat::getCommandLine();
  if (commandLine.find("--hang") != std::string::npos)
    for (;;) plat::sleep(1000);
  plat::messageBox(0, "Command line: [" + commandLine + "]", "hello", plat::kMbOk | plat::kMbIconInformation);
  int answer = plat::messageBox(0, "Continue?", "hello question", plat::kMbYesNo | plat::kMbIconQuestion);
  return 40 + answer;
}
