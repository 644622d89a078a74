// The background window: class, creation, erasing and painting.
#include "ui/background_window.h"

#include "platform/gdi.h"
#include "report/errors.h"
#include "run/end_process.h"
#include "ui/background_text.h"

// The state that erasing and painting read. The Create functions below fill part of it before the
// window exists; in the installer, takeLaterSettings refreshes the rest from the settings whenever
// the window erases or paints.
BackgroundSettings backgroundSettings;
// The class is registered once per process, because registering the same name again is refused. It
// stays registered after the window is closed.
bool backgroundClassRegistered = false;
// Zero means no window is open; closing and the fallback title both test it.
std::uintptr_t backgroundWindow = 0;

namespace {

const char kClassName[] = "ZOR Window Class";
const char kWindowFailed[] = "Failed to create the installer's window.  Please reboot your machine and try again.";

// The installer's settings while (and after) they are read; null in the
// uninstaller, which fills backgroundSettings itself.
const Settings* settingsSource = nullptr;
// Keeps the picture from being unpacked again at each erase or paint.
bool pictureTaken = false;

// The fields of the settings block that follow the window's creation.
void takeLaterSettings() {
  // Without a source the values already in backgroundSettings stand, which is what the uninstaller
  // relies on.
  if (!settingsSource) return;
  const Settings& s = *settingsSource;
  BackgroundSettings& b = backgroundSettings;
  b.TitleColor = static_cast<std::uint32_t>(s.TitleColor);
  b.TitleShadow = s.TitleShadow;
  b.TitlePosition = s.TitlePosition;
  b.TitleFont = s.TitleFont;
  b.TopColor = static_cast<std::uint32_t>(s.TopColor);
  b.BottomColor = static_cast<std::uint32_t>(s.BottomColor);
  b.MonoColor = s.MonoColor;
  b.BitmapSize = s.BitmapSize;
  b.StretchMode = s.StretchMode;
  b.SubtitlePosition = s.SubtitlePosition;
  b.SubtitleColor = static_cast<std::uint32_t>(s.SubtitleColor);
  b.SubtitleSize = s.SubtitleSize;
  b.SubtitleText = s.SubtitleText;
  b.SubtitleFont = s.SubtitleFont;
  // An empty picture leaves the flag unset, so one that arrives later in the settings is still
  // picked up. The flag is set before loading, so a load is tried once per source whatever its
  // outcome.
  if (!pictureTaken && !s.BackgroundPicture.empty()) {
    pictureTaken = true;
    b.BackgroundPicture.LoadPacked(s.BackgroundPicture.data(), static_cast<std::int32_t>(s.BackgroundPicture.size()));
  }
}

// The system's right and bottom lie one past the last pixel, the layout code's on it: a client 800
// wide becomes 0 to 799. An empty client gets right = left - 1, which RectValid rejects.
InclusiveRect inclusiveClient(std::uintptr_t window) {
  plat::Rect r;
  if (!plat::getClientRect(window, &r)) r = plat::Rect();
  return InclusiveRect{r.left, r.top, r.right - 1, r.bottom - 1};
}

// Turns the inclusive rectangle back into the exclusive one fillRect expects; without the + 1 a
// column and a row would stay unpainted.
void fillSolid(std::uintptr_t dc, const InclusiveRect& r, std::uint32_t color) {
  plat::Handle brush = plat::createSolidBrush(color);
  plat::fillRect(dc, plat::Rect{r.left, r.top, r.right + 1, r.bottom + 1}, brush);
  plat::deleteObject(brush);
}

}  // namespace

void FillVerticalGradient(std::uintptr_t dc, std::uint32_t topColor, const InclusiveRect& rect,
                          std::uint32_t bottomColor) {
  // The system's gradient is tried first; solid bands are painted when it reports failure.
  if (plat::gradientFillRectV(dc, rect.left, rect.top, topColor, rect.right + 1, rect.bottom + 1, bottomColor)) return;
  for (const GradientBand& band : GradientBands(rect, topColor, bottomColor)) fillSolid(dc, band.rect, band.color);
}

void EraseBackground(std::uintptr_t window, std::uintptr_t dc) {
  takeLaterSettings();
  const BackgroundSettings& b = backgroundSettings;
  const InclusiveRect client = inclusiveClient(window);
  if (!b.MonoColor)
    FillVerticalGradient(dc, b.TopColor, client, b.BottomColor);
  else
    fillSolid(dc, client, b.TopColor);
  const DibImage& picture = b.BackgroundPicture;
  // A DIB may carry a negative height to mark its row order. The layout needs the plain row count,
  // or it would treat such a picture as empty.
  const std::int32_t rows = picture.height < 0 ? -picture.height : picture.height;
  // A missing or empty picture gives no rectangles, so nothing is drawn over the colour.
  for (const InclusiveRect& r : PicturePlacement(client, picture.width, rows, b.BitmapSize, b.StretchMode))
    picture.Draw(dc, r, plat::kSrcCopy);
}

void PaintBackgroundTexts(std::uintptr_t window, std::uintptr_t dc) {
  takeLaterSettings();
  const BackgroundSettings& b = backgroundSettings;
  const bool shadow = b.TitleShadow != 0;
  // The fallback shows only while the display title is empty.
  const std::string& title = b.DisplayTitle.empty() ? b.FallbackTitle : b.DisplayTitle;
  // The sizes come from the settings block unchecked: an infinite or huge
  // factor would keep the font-size search going for ever.
  DrawBackgroundText(window, dc, title, b.TitleFont, 26.0 * BoundedTextSizeFactor(b.TitleSize), b.TitleColor,
                     b.TitlePosition, b.TitleShadow, shadow);
  // The title's shadow setting governs the subtitle too, but with offset 0 the black copy lies
  // exactly under the coloured one.
  DrawBackgroundText(window, dc, b.SubtitleText, b.SubtitleFont, 16.0 * BoundedTextSizeFactor(b.SubtitleSize),
                     b.SubtitleColor, b.SubtitlePosition, 0, shadow);
}

std::intptr_t BackgroundWindowProc(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  if (message == plat::kWmEraseBkgnd) {
    // For this message wParam carries the device context to erase into. Returning 1 tells Windows
    // the background is done, so it does not erase again.
    EraseBackground(window, wParam);
    return 1;
  }
  if (message == plat::kWmPaint) {
    plat::PaintSession session;
    // beginPaint sends the erase message when one is pending, so colours and picture are in place
    // before the texts. endPaint belongs to a successful beginPaint alone.
    if (plat::beginPaint(window, &session)) {
      PaintBackgroundTexts(window, session.dc);
      plat::endPaint(window, session);
    }
    return 0;
  }
  return plat::defWindowProc(window, message, wParam, lParam);
}

// Expects backgroundSettings to be filled, and the settings source chosen, beforehand, since
// showing the window can already trigger erasing and painting.
std::uintptr_t CreateBackgroundWindow(std::uintptr_t instance, std::uintptr_t parentWindow) {
  BackgroundSettings& b = backgroundSettings;
  if (!backgroundClassRegistered) {
    if (!plat::registerClass(plat::kCsVRedraw | plat::kCsHRedraw, BackgroundWindowProc, instance, kClassName))
      fatal(kWindowFailed);
    backgroundClassRegistered = true;
  }
  int x = 0, y = 0, width = 0, height = 0;
  // A full-screen window is created with size 0 and gets its size from being shown maximized.
  // Otherwise it covers the work area, which leaves out the taskbar.
  if (!b.FullScreen) {
    plat::Rect area;
    if (plat::getWorkArea(&area)) {
      x = area.left;
      y = area.top;
      width = area.right - area.left;
      height = area.bottom - area.top;
    } else {
      // Changing the setting itself matters: the show command below reads it again and then
      // maximizes the window, which would otherwise keep size 0.
      b.FullScreen = true;
    }
  }
  std::uintptr_t window =
      plat::createWindowEx(0, kClassName, "", plat::kWsPopup, x, y, width, height, parentWindow, instance);
  if (!window) fatal(kWindowFailed);
  backgroundWindow = window;
  // Lets the code that ends the process close the window through this hook.
  endProcessHooks.closeBackgroundWindow = CloseBackgroundWindow;
  plat::setWindowText(window, b.TaskbarText);
  // Windows can replace the command of a process's first showWindow with the one from its startup
  // information. Hiding first leaves the wanted state to a later call.
  plat::showWindow(window, plat::kSwHide);
  plat::showWindow(window, b.FullScreen ? plat::kSwShowMaximized : plat::kSwShow);
  plat::setForegroundWindow(window);
  plat::setActiveWindow(window);
  plat::invalidateRect(window, true);
  return window;
}

// Clearing the handle makes a second call do nothing, so the end-of-process hook may run after an
// explicit close.
void CloseBackgroundWindow() {
  if (!backgroundWindow) return;
  plat::showWindow(backgroundWindow, plat::kSwMinimize);
  plat::destroyWindow(backgroundWindow);
  backgroundWindow = 0;
}

void CreateInstallerBackground(const Settings& settings) {
  BackgroundSettings& b = backgroundSettings;
  // Keeps a pointer, not a copy, so the settings must outlive their use by the window. It is set
  // before creation so the first erase finds it. The four fields copied below are taken once;
  // later changes to them are not followed.
  TakeBackgroundSettingsFrom(&settings);
  b.FullScreen = settings.ProductFlags.word2Has(kWord2WholeScreen);
  b.TaskbarText = settings.TaskbarText;
  b.DisplayTitle = settings.DisplayTitle;
  b.TitleSize = settings.TitleSize;
  CreateBackgroundWindow(plat::getModuleHandle(), 0);
}

void CreateUninstallerBackground(const Settings& record, const std::string& pictureFile) {
  // Drops any installer source first, or the next erase would overwrite the values copied here.
  TakeBackgroundSettingsFrom(nullptr);
  BackgroundSettings& b = backgroundSettings;
  b.FullScreen = record.ProductFlags.word2Has(kWord2WholeScreen);
  b.DisplayTitle = record.DisplayTitle;
  b.TitleColor = static_cast<std::uint32_t>(record.TitleColor);
  b.TitleShadow = record.TitleShadow;
  b.TopColor = static_cast<std::uint32_t>(record.TopColor);
  b.BottomColor = static_cast<std::uint32_t>(record.BottomColor);
  b.MonoColor = record.MonoColor;
  b.TitlePosition = record.TitlePosition;
  b.TitleFont = record.TitleFont;
  b.TaskbarText = record.TaskbarText;
  // Scaling and stretch mode are taken over only along with a picture file. Title size and the
  // subtitle fields are not set here and keep what backgroundSettings holds.
  if (!pictureFile.empty()) {
    b.BackgroundPicture.LoadBmpFile(pictureFile);
    b.StretchMode = record.StretchMode;
    b.BitmapSize = record.BitmapSize;
  }
  CreateBackgroundWindow(plat::getModuleHandle(), 0);
}

void TakeBackgroundSettingsFrom(const Settings* settings) {
  settingsSource = settings;
  // Lets the new source's picture be loaded; a picture loaded earlier stays until then.
  pictureTaken = false;
}

void SetBackgroundFallbackTitle(const std::string& title) {
  backgroundSettings.FallbackTitle = title;
  // Asks for erasing as well, so the old title does not show through the new one.
  if (backgroundWindow) plat::invalidateRect(backgroundWindow, true);
}

// Pulls the settings itself, so the answer does not depend on a paint having happened; the call
// may therefore load the picture.
bool BackgroundPictureLoaded() {
  takeLaterSettings();
  return backgroundSettings.BackgroundPicture.width > 0;
}

// Writes the picture as loaded so far, without pulling the settings first as
// BackgroundPictureLoaded does.
bool SaveBackgroundPicture(const std::string& path) { return backgroundSettings.BackgroundPicture.SaveBmpFile(path); }
