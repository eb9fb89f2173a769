/*
 * Converts twips to whole pixels at a given dpi; pixelRect rounds a rectangle's edges, and
 * shownRect adjusts that result for lines and picture boxes.
 */
#include "placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ui {

namespace {

constexpr std::int64_t twipsPerInch = 1440;

} // namespace

int pixels(int twips, int dpi) {
    // Half the divisor is added to the magnitude before the truncating division: at 120 dpi, 6
    // twips give 1 and -6 give -1.
    const std::int64_t scaled = std::int64_t{twips} * dpi;
    const std::int64_t half = twipsPerInch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / twipsPerInch
                                        : -((half - scaled) / twipsPerInch));
}

int pixels(float twips, int dpi) {
    return static_cast<int>(std::lround(double{twips} * dpi / double(twipsPerInch)));
}

PixelRect pixelRect(TwipsRect place, int dpi) {
    const int left = pixels(place.x, dpi);
    // At 96 dpi, x = 8 and width = 8 put both edges at 1, so the width is 0, although 8 twips
    // alone round to 1.
    const int top = pixels(place.y, dpi);
    return {left, top, pixels(place.x + place.width, dpi) - left,
            pixels(place.y + place.height, dpi) - top};
}

PixelRect shownRect(const Control &control, int dpi) {
    PixelRect shown = pixelRect(control.place(), dpi);
    switch (control.kind()) {
    case Control::Kind::Line:
        // Rounding can leave 0 here, which would draw nothing.
        shown.width = std::max(1, shown.width);
        shown.height = std::max(1, shown.height);
        break;
    case Control::Kind::PictureBox:
        shown.x = pixels(static_cast<const PictureBox &>(control).left(), dpi);
        break;
    case Control::Kind::Label:
    case Control::Kind::CommandButton:
        break;
    }
    return shown;
}

} // namespace ui
