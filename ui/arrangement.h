#pragma once

#include "controls.h"
#include "placement.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

// No text of an arrangement is smaller than this, in CSS pixels.
constexpr int smallestArrangedFontPixels = 12;

// Another arrangement of a window's controls, for a screen the design does not fit at scale 1
// and that is worked by a finger: the same controls, captions, colours and pictures in other
// places. Places are in pixels of the arrangement, which the front end may scale up as a whole.
struct Arrangement {
    enum class Shape { Portrait, Landscape };
    // A part of the design moved and scaled as one: every control whose design place begins
    // inside `from`. Text scales with it, never below smallestArrangedFontPixels.
    struct Region {
        TwipsRect from;
        int x = 0;
        int y = 0;
        double scale = 1;
    };
    // A control of its own place, by its design name, in the design's font: what a finger
    // aims at, and what a region would make too small to read.
    struct Place {
        std::string name;
        PixelRect rect;
    };

    Shape shape = Shape::Portrait;
    int width = 0;
    int height = 0;
    // What a box that opens must leave in view: the finishing board.
    PixelRect uncovered;
    std::vector<Region> regions;
    std::vector<Place> places;

    // Where the region that `from` begins in puts a rectangle of the design.
    PixelRect map(const Region &region, TwipsRect place) const;
};

struct ArrangedPlace {
    PixelRect rect;
    int fontPixels = 0;
    // How much a step of a runner is worth here, against one pixel of the design.
    double scale = 1;
};

// Where a control stands in the arrangement, by its design name, place and font; none for a
// control the arrangement does not show, as a hidden frame picture.
std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const std::string &name,
                                           TwipsRect place, FontSize font);
std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const Control &control);
// A menu entry has a place of its own in every arrangement.
std::optional<ArrangedPlace> arrangedPlace(const Arrangement &arrangement, const MenuEntry &entry);

} // namespace ui
