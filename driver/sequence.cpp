// The installation sequence. So far it reaches the archive: an executable
// without one ends in the locator's notice; the phases after it follow.
#include "driver/sequence.h"

#include "archive/locate.h"
#include "driver/end_process.h"
#include "driver/options.h"

void runInstallation() {
  std::string packedSettings = locateArchive(ownPath);
  (void)packedSettings;
  endProcess();
}
