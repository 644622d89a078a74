// The modeless progress window. It lives only through PumpMessages: the
// installer's one thread does the copying and lets the window handle its
// messages between units of work, Cancel clicks included.
#include "ui/progress.h"

#include <cstdarg>
#include <cstdio>

#include "archive/settings.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "resources/dialog_ids.h"
#include "run/options.h"
#include "ui/background_window.h"
#include "ui/page_picture.h"
#include "ui/language_string.h"
#include "ui/pages.h"
#include "ui/placement.h"

plat::WindowHandle progressWindow = 0;
plat::WindowHandle progressBar = 0;

namespace {

std::uint32_t phaseStart = 0;

// Asked both when the button is set up and when a click arrives, so the two agree on whether
// cancelling is possible.
bool cancelOffered() { return !settings.ProductFlags.word1Has(kWord1NoCancel); }

std::intptr_t progressProc(plat::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  switch (message) {
    case plat::kWmInitDialog:
      PlaceProgressWindow(window, settings.DialogPosition, !settings.ProductFlags.word2Has(kWord2WholeScreen));
      progressBar = plat::getDlgItem(window, IDC_PROGRESS);
      plat::setDlgItemText(window, IDC_CANCEL, LanguageString(49));
      if (uninstallRequested || !cancelOffered()) plat::enableDlgItem(window, IDC_CANCEL, false);
      AttachPagePicture(window);
      return 1;
    case plat::kWmCommand: {
      // The Cancel button's click carries its handle; a bare 1003 (an
      // accelerator) is no click. Esc and the close box arrive as IDCANCEL
      // and mean the same as the button, where the button is offered.
      const int id = static_cast<int>(wParam & 0xFFFF);
      const bool clicked = id == IDC_CANCEL && lParam != 0;
      if ((clicked || id == plat::kIdCancel) && !uninstallRequested && cancelOffered()) ConfirmCancel();
      return 1;
    }
    case plat::kWmQueryEndSession:
      // A session ending in the middle of the copying would leave a half
      // installed product behind.
      plat::setDialogResult(window, 0);
      return 1;
    case plat::kWmDestroy:
      progressBar = 0;
      return 0;
  }
  return 0;
}

}  // namespace

void CreateProgressWindow() {
  progressWindow = plat::createDialogParam(DLG_PROGRESS, backgroundWindow, progressProc, 0);
  // Without a window the work goes on: the status and position functions check their handles for 0
  // and still dispatch messages.
  if (progressWindow == 0) return;
  plat::setWindowText(progressWindow, LanguageString(uninstallRequested ? 55 : 54));
  plat::setDlgItemText(progressWindow, IDC_PROMPT, LanguageString(uninstallRequested ? 71 : 39));
}

void DestroyProgressWindow() {
  if (progressWindow == 0) return;
  plat::destroyWindow(progressWindow);
  progressWindow = 0;
  progressBar = 0;
}

void PlaceProgressWindow(plat::WindowHandle window, int position, bool useWorkArea) {
  plat::Rect area;
  if (!useWorkArea || !plat::getWorkArea(&area))
    area = plat::Rect{0, 0, plat::getSystemMetrics(plat::kSmCxScreen) - 1, plat::getSystemMetrics(plat::kSmCyScreen) - 1};
  // A minimised window's current rectangle is that of its icon, so the size is taken from its
  // restored rectangle and the new place is written there too, without opening the window.
  const bool minimised = plat::isIconic(window);
  plat::Rect frame;
  if (!(minimised ? plat::getNormalRect(window, &frame) : plat::getWindowRect(window, &frame))) return;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  int left = 0, top = 0;
  if (!ProgressWindowOrigin(position, area, width, height, &left, &top)) return;
  if (minimised)
    plat::setNormalRect(window, plat::Rect{left, top, left + width, top + height});
  else
    plat::moveWindow(window, left, top, width, height, true);
}

namespace {

// The file line held back by the throttle, and when a file line was last shown.
std::string pendingStatus;
bool statusPending = false;
bool fileStatusShown = false;
std::uint32_t fileStatusTick = 0;

}  // namespace

void SetProgressStatus(const std::string& text) {
  // Drops a held file line, so that it cannot later replace this newer text. Clearing
  // fileStatusShown also lets the next file line appear without waiting.
  statusPending = false;
  fileStatusShown = false;
  if (progressWindow != 0) plat::setDlgItemText(progressWindow, IDC_STATUS, text);
  PumpMessages();
}

void SetProgressFileStatus(const std::string& text) {
  const std::uint32_t now = plat::getTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // milliseconds, so the line is held. A later held line overwrites an earlier one.
  if (fileStatusShown && now - fileStatusTick < kFileStatusInterval) {
    pendingStatus = text;
    statusPending = true;
    return;
  }
  SetProgressStatus(text);
  // Must follow SetProgressStatus, which resets this flag; set earlier, the throttle would never
  // take hold.
  fileStatusShown = true;
  fileStatusTick = now;
}

void ShowPendingProgressStatus() {
  if (!statusPending) return;
  // SetProgressStatus also clears statusPending, so a second call shows nothing.
  SetProgressStatus(pendingStatus);
}

void SetProgressStatusf(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text beyond 1023 characters is cut off, leaving room for the closing zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SetProgressStatus(text);
}

void SetProgressPosition(int percent) {
  if (progressBar != 0) plat::postProgressPosition(progressBar, percent);
  PumpMessages();
}

void RestartPhaseTimer() { phaseStart = plat::getTickCount(); }

// Time already spent since RestartPhaseTimer counts: with a delay of 2000 and 500 milliseconds of
// work done, about 1500 remain, in steps of 50. A delay of 0 or less returns at once.
void WaitPhaseDelay(int milliseconds) {
  if (automaticMode) return;
  for (int i = 0; i < milliseconds; ++i) {
    // The window was destroyed or the program is quitting, so there is nothing left to wait for.
    if (PumpMessages()) return;
    const std::int32_t elapsed = static_cast<std::int32_t>(plat::getTickCount() - phaseStart);
    // A negative value means the signed difference has overflowed; the wait ends rather than
    // running on.
    if (elapsed < 0 || elapsed >= milliseconds) return;
    plat::sleep(50);
  }
}

namespace {

bool pumped = false;  // since the start, so the first look is never skipped
std::uint32_t lastPump = 0;

}  // namespace

bool PumpMessages(int limit) {
  // Noted before dispatching, so calls to PumpMessagesNowAndThen made from a message handler see a
  // fresh look. Pumping for a status line or the bar counts as well and puts off the next one.
  pumped = true;
  lastPump = plat::getTickCount();
  return plat::dispatchPendingMessages(limit);
}

void PumpMessagesNowAndThen() {
  if (pumped && plat::getTickCount() - lastPump < kPumpInterval) return;
  PumpMessages();
}
