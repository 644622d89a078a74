// Closing the applications the settings list, so their files can be
// replaced. Nothing waits for them: WM_CLOSE is only posted.
#include "archive/settings.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "platform/dialogs.h"
#include "ui/pages.h"

namespace {

// One exact, case-sensitive match is enough, even when the entry fills in both fields. An empty
// field matches nothing, so a window without a title is not caught by an entry that leaves
// WindowTitle empty.
bool matches(const AutoCloseEntry& entry, const std::string& className, const std::string& title) {
  return (!entry.WindowClass.empty() && entry.WindowClass == className) ||
         (!entry.WindowTitle.empty() && entry.WindowTitle == title);
}

}  // namespace

void CloseListedWindows(int phaseBit) {
  std::vector<AutoCloseEntry>& entries = settings.AutoClose;
  for (plat::WindowHandle window : plat::enumWindows()) {
    std::string className = plat::getClassName(window);
    if (className.size() > 255) className.resize(255);
    const std::string title = plat::getWindowText(window);
    for (const AutoCloseEntry& entry : entries) {
      if ((entry.Flags & phaseBit) == 0 || !matches(entry, className, title)) continue;
      if (plat::isIconic(window)) plat::showWindow(window, plat::kSwRestore);
      plat::showWindow(window, plat::kSwShow);
      plat::setForegroundWindow(window);
      plat::setActiveWindow(window);
      plat::postMessage(window, plat::kWmClose, 0, 0);
      // One close request per window: a second matching entry would post WM_CLOSE to it again.
      break;
    }
  }
  // The pass before installation also trims the shared settings: only entries flagged for
  // uninstallation stay, so a later call for another phase no longer sees the rest.
  if (phaseBit != kAutoCloseBeforeInstall) return;
  std::vector<AutoCloseEntry> kept;
  for (const AutoCloseEntry& entry : entries)
    if (entry.Flags & kAutoCloseBeforeUninstall) kept.push_back(entry);
  entries.swap(kept);
}
