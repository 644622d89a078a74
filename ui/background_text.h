// Text on the background window: lines, measuring, face choice.
#pragma once

#include <cstdint>
#include <string>

struct TextExtent {
  std::int32_t width = 0, height = 0;
};

// Draws the lines of `text` (see SplitTextLines) from y down, each aligned
// (0 left, 1 centre, 2 right) in `available` pixels from x0; y advances by
// `lineHeight` per line.
void DrawTextLines(std::uintptr_t dc, std::int32_t x0, std::int32_t y, std::int32_t available,
                   std::int32_t lineHeight, const char* text, std::int32_t length, int alignment);
// The widest line and the sum of the line heights; (0, 0) without a dc or text.
TextExtent MeasureTextLines(std::uintptr_t dc, const char* text, std::int32_t length);

// The first face of the comma-separated list the system has, else "Arial".
std::string PickInstalledFont(const std::string& faceList);
// Whether the system has the face; each answer is remembered.
bool IsFontInstalled(const std::string& face);
// Drops the remembered answers, so that the next question looks again: for
// tests, which give the machine other fonts between cases.
void ForgetFontAnswers();

// Draws one of the window's texts with its font choice, shrinking, corner
// and shadow. `shadow` says whether the black copy is drawn at all.
// `points` must be finite and moderate (see BoundedTextSizeFactor): the
// search shrinks from it a point at a time.
void DrawBackgroundText(std::uintptr_t window, std::uintptr_t dc, const std::string& text,
                        const std::string& faceList, double points, std::uint32_t color, int position,
                        std::int32_t offset, bool shadow);
