// The side picture of the wizard pages (bitmap resource 2 in control 1021).
#pragma once

#include <cstdint>

#include "ui/dib_image.h"

constexpr int kPagePictureResource = 2;
constexpr int kPagePictureControl = 1021;

extern DibImage pagePicture;  // loaded on first use

// Loads the picture if it is still empty and lets control 1021 of the
// dialog (when it has one) paint it. Pages call it while initialising.
void AttachPagePicture(std::uintptr_t dialog);
// Paints the picture stretched over the control; everything else goes to
// the default procedure.
std::intptr_t PagePictureProc(std::uintptr_t window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam);
