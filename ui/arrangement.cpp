#include "arrangement.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

bool beginsInside(TwipsRect place, TwipsRect area) {
    return place.x >= area.x && place.x < area.x + area.width && place.y >= area.y &&
           place.y < area.y + area.height;
}

} // namespace

PixelRect Arrangement::map(const Region &region, TwipsRect place) const {
    const PixelRect design = pixelRect(place);
    const PixelRect origin = pixelRect(region.from);
    const auto at = [&region](int offset) {
        return static_cast<int>(std::lround(offset * region.scale));
    };
    const int left = region.x + at(design.x - origin.x);
    const int top = region.y + at(design.y - origin.y);
    // A one-pixel line stays one pixel thick.
    const int right =
        design.width <= 1 ? left + design.width : region.x + at(design.right() - origin.x);
    const int bottom =
        design.height <= 1 ? top + design.height : region.y + at(design.bottom() - origin.y);
    return {left, top, right - left, bottom - top};
}

std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const std::string &name,
                                           TwipsRect place, FontSize font) {
    for (const Arrangement::Place &own : arrangement.places) {
        if (own.name == name)
            return ArrangedPlace{own.rect, emPixels(font), 1};
    }
    for (const Arrangement::Region &region : arrangement.regions) {
        if (!beginsInside(place, region.from))
            continue;
        const int scaled = static_cast<int>(std::lround(emPixels(font) * region.scale));
        return ArrangedPlace{arrangement.map(region, place),
                             std::max(smallestArrangedFontPixels, scaled), region.scale};
    }
    return std::nullopt;
}

std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const Control &control) {
    FontSize font = FontSize::Default;
    switch (control.kind()) {
    case Control::Kind::Label:
        font = static_cast<const Label &>(control).font();
        break;
    case Control::Kind::CommandButton:
        font = static_cast<const CommandButton &>(control).font();
        break;
    case Control::Kind::PictureBox:
    case Control::Kind::Line:
        break;
    }
    return arrangedPlace(arrangement, control.name(), control.place(), font);
}

std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const MenuEntry &entry) {
    return arrangedPlace(arrangement, entry.name(), TwipsRect{}, FontSize::Default);
}

} // namespace ui
