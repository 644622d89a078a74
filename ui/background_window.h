// The borderless window that covers the screen behind the pages: a
// gradient or plain colour, an optional picture, a title and a subtitle.
#pragma once

#include <cstdint>
#include <string>

#include "archive/settings.h"
#include "ui/dib_image.h"

struct BackgroundSettings {
  std::uint32_t TitleColor = 0x00FFFEF7;
  std::uint32_t TopColor = 0;
  std::uint32_t BottomColor = 0;
  bool MonoColor = false;  // fill with TopColor only
  DibImage BackgroundPicture;
  std::int32_t BitmapSize = 0;  // percent of the client area; 0 hides the picture
  std::int32_t StretchMode = 2;  // 0 stretch, 1 fit, 2 whole multiple, 3 tile
  std::uint8_t TitleShadow = 1;  // shadow offset; 0: no shadow for either text
  std::uint8_t TitlePosition = 0;  // 0 hidden, 1..3 top left/centre/right, 4..6 bottom
  bool FullScreen = true;
  std::string TitleFont = "Cambria Bold Italic, Times New Roman Bold Italic";
  std::string TaskbarText;
  std::string DisplayTitle;
  std::string FallbackTitle;  // language string 0 when DisplayTitle is empty
  double TitleSize = 1.0;     // factor of 26 points
  std::uint8_t SubtitlePosition = 0;
  std::string SubtitleText;
  std::uint32_t SubtitleColor = 0x00FEFCEC;
  double SubtitleSize = 1.0;  // factor of 16 points
  std::string SubtitleFont = "Calibri Bold Italic, Arial Bold Italic";
};
extern BackgroundSettings backgroundSettings;
extern bool backgroundClassRegistered;
extern std::uintptr_t backgroundWindow;  // 0 when there is none

// Registers the class on the first call, creates and shows the window from
// backgroundSettings. Failing to do either is fatal.
std::uintptr_t CreateBackgroundWindow(std::uintptr_t instance, std::uintptr_t parentWindow);
std::intptr_t BackgroundWindowProc(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
// Minimises, destroys and forgets the window (the end of every run).
void CloseBackgroundWindow();

// The installer's window, created while the settings block is read: the
// fields read so far are taken now, the later ones (colours, picture,
// subtitle) from the same settings whenever the window paints.
void CreateInstallerBackground(const Settings& settings);
// The uninstaller's window, from the values of the uninstall record that
// `record` holds (title, colours, font, taskbar text, placement flag) and,
// when `pictureFile` is not empty, the saved picture with its StretchMode
// and BitmapSize. Every other field keeps its default.
void CreateUninstallerBackground(const Settings& record, const std::string& pictureFile);
// The settings the window takes its later fields from (null: none, as in
// the uninstaller, which fills backgroundSettings itself).
void TakeBackgroundSettingsFrom(const Settings* settings);
// Makes `title` the window's fallback title and redraws it.
void SetBackgroundFallbackTitle(const std::string& title);
// A background picture was loaded from the settings.
bool BackgroundPictureLoaded();
// Writes the loaded picture as a BMP file; true on success.
bool SaveBackgroundPicture(const std::string& path);

// Painting, also used directly by tests.
void FillVerticalGradient(std::uintptr_t dc, std::uint32_t topColor, const InclusiveRect& rect,
                          std::uint32_t bottomColor);
void EraseBackground(std::uintptr_t window, std::uintptr_t dc);
void PaintBackgroundTexts(std::uintptr_t window, std::uintptr_t dc);
