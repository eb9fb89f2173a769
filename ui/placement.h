#pragma once

#include "controls.h"

namespace ui {

// The scale the design was drawn at: 96 dots per inch, where 15 twips make one pixel. Front ends
// that draw in logical pixels (Qt, the browser) work at this scale and leave the rest to their
// toolkit; the Windows front end draws at the monitor's own.
constexpr int designDpi = 96;

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// The nearest whole pixel at the scale; a half goes away from zero, as Windows' MulDiv rounds.
int pixels(int twips, int dpi = designDpi);
// A runner's left edge, which is single precision and moves by fractions of a twip.
int pixels(float twips, int dpi = designDpi);
// Both edges converted on their own, so controls that meet in twips meet on the screen.
PixelRect pixelRect(TwipsRect place, int dpi = designDpi);
// Where a control is drawn now: a picture box at its present left edge, a line at least one
// pixel thick whatever the scale.
PixelRect shownRect(const Control &control, int dpi = designDpi);

} // namespace ui
