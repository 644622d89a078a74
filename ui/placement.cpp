/*
 * Works out window positions from plain numbers without touching a window: one function centres a
 * page on the screen, the other turns a position code into a corner within an area.
 */
#include "ui/placement.h"

#include <algorithm>

WindowPlace CentredPlace(int width, int height, int screenWidth, int screenHeight) {
  WindowPlace place;
  place.width = std::min(width, screenWidth);
  place.height = std::min(height, screenHeight);
  // Uses the size already cut to the screen: 600 wide on a 1024 screen starts at 212, and 1200
  // wide is cut to 1024 and starts at 0.
  place.x = std::max(0, (screenWidth - place.width) >> 1);
  place.y = std::max(0, (screenHeight - place.height) >> 1);
  return place;
}

bool ProgressWindowOrigin(int position, const plat::Rect& area, int width, int height, int* left, int* top) {
  const int cx = (area.left + area.right) >> 1, cy = (area.top + area.bottom) >> 1;
  const int middleX = cx - (width >> 1), middleY = cy - (height >> 1);
  const int rightX = area.right - width, bottomY = area.bottom - height;
  switch (position) {
    case 0: *left = cx - width / 2; *top = cy - height / 2; return true;
    case 1: *left = 0; *top = 0; return true;
    case 2: *left = middleX; *top = 0; return true;
    case 3: *left = rightX; *top = 0; return true;
    case 4: *left = 0; *top = bottomY; return true;
    case 5: *left = middleX; *top = bottomY; return true;
    case 6: *left = rightX; *top = bottomY; return true;
    case 7: *left = 0; *top = middleY; return true;
    case 8: *left = rightX; *top = middleY; return true;
  }
  // *left and *top are untouched here, so the caller must check the result before using them.
  return false;
}
