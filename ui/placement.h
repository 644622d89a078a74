// Where pages and the progress window go: the arithmetic, apart from the
// windows, so it can be checked case by case.
#pragma once

#include "platform/window.h"

struct WindowPlace {
  int x = 0, y = 0, width = 0, height = 0;
};

// A window of the given size in the middle of the screen, cut to the
// screen's size and never above or left of its origin.
WindowPlace CentredPlace(int width, int height, int screenWidth, int screenHeight);

// The top-left corner for DialogPosition `position` (0 centre, 1..8 the
// corners and edge middles) of a width x height window in `area`; false for
// positions that leave the window where it is. The top and left edges go to
// 0, not to the area's edges, as the positions were always defined.
bool ProgressWindowOrigin(int position, const plat::Rect& area, int width, int height, int* left, int* top);
