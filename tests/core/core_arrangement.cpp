// The arrangements for a finger, checked as data: what a thumb can hit, what it cannot miss,
// and that nothing of the design is left out or made too small to read.
#include "about_dialog.h"
#include "arrangement.h"
#include "design_only.h"
#include "recording_desktop.h"

#include <doctest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ui::Arrangement;
using ui::PixelRect;

struct Shown {
    std::string name;
    ui::ArrangedPlace place;
    bool target;
    bool isLabelOrPicture;
};

// The empty pixels between two rectangles, along the axis where they are apart the most.
int gapBetween(const PixelRect &a, const PixelRect &b) {
    const int dx = std::max(a.x - b.right(), b.x - a.right());
    const int dy = std::max(a.y - b.bottom(), b.y - a.bottom());
    return std::max(dx, dy);
}

// Whether a finger's 40 x 40 pixel contact, centred on the point, touches the rectangle.
bool reaches(double x, double y, const PixelRect &r) {
    const double dx = std::max({r.x - x, 0.0, x - r.right()});
    const double dy = std::max({r.y - y, 0.0, y - r.bottom()});
    return dx <= 20 && dy <= 20;
}

std::vector<Shown> shownIn(const ui::Window &window, const Arrangement &arrangement) {
    std::vector<Shown> shown;
    for (const ui::Control *control : window.controls()) {
        const bool isPicture = control->kind() == ui::Control::Kind::PictureBox;
        const auto place = ui::arrangedPlace(arrangement, *control);
        if (isPicture && !static_cast<const ui::PictureBox *>(control)->isVisible()) {
            CHECK_MESSAGE(!place, control->name());
            continue;
        }
        REQUIRE_MESSAGE(place, control->name() << " has a place");
        shown.push_back({control->name(), *place,
                         control->kind() == ui::Control::Kind::CommandButton,
                         control->kind() == ui::Control::Kind::Label || isPicture});
    }
    for (const ui::MenuEntry *entry : window.menu()) {
        const auto place = ui::arrangedPlace(arrangement, *entry);
        REQUIRE_MESSAGE(place, entry->name() << " has a place");
        shown.push_back({entry->name(), *place, true, false});
    }
    return shown;
}

void checkForAThumb(const ui::Window &window, const Arrangement &arrangement) {
    const std::vector<Shown> shown = shownIn(window, arrangement);
    for (const Shown &s : shown) {
        CAPTURE(s.name);
        const PixelRect &r = s.place.rect;
        CHECK(r.x >= 0);
        CHECK(r.y >= 0);
        CHECK(r.right() <= arrangement.width);
        CHECK(r.bottom() <= arrangement.height);
        CHECK(s.place.fontPixels >= ui::smallestArrangedFontPixels);
        if (s.target) {
            CHECK(r.width >= 44);
            CHECK(r.height >= 44);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = 0; j < shown.size(); ++j) {
            const Shown &a = shown[i];
            const Shown &b = shown[j];
            if (i == j || !b.target)
                continue;
            CAPTURE(a.name);
            CAPTURE(b.name);
            if (a.target && i < j)
                CHECK(gapBetween(a.place.rect, b.place.rect) >= 8);
            // A tap on the middle of a label or a picture reaches no button or menu entry.
            if (a.isLabelOrPicture) {
                const PixelRect &r = a.place.rect;
                CHECK_FALSE(reaches(r.x + r.width / 2.0, r.y + r.height / 2.0, b.place.rect));
            }
        }
    }
    // The menu stands apart: a finger that misses whatever is nearest to it still misses the
    // menu, so the game never ends by a stray tap.
    for (const Shown &entry : shown) {
        if (entry.isLabelOrPicture || entry.name.rfind("Mnu", 0) != 0)
            continue;
        for (const Shown &other : shown) {
            if (other.name.rfind("Mnu", 0) == 0)
                continue;
            CAPTURE(entry.name);
            CAPTURE(other.name);
            CHECK(gapBetween(entry.place.rect, other.place.rect) >= 24);
        }
    }
}

struct Windows {
    RecordingDesktop desktop;
    DesignOnly form{desktop};
    ui::AboutDialog about{desktop};
};

} // namespace

TEST_CASE("each window has a portrait and a landscape arrangement for the smallest phones") {
    Windows w;
    for (const ui::Window *window :
         {static_cast<const ui::Window *>(&w.form), static_cast<const ui::Window *>(&w.about)}) {
        CAPTURE(window->name());
        REQUIRE(window->arrangements().size() == 2);
        const Arrangement &portrait = window->arrangements()[0];
        const Arrangement &landscape = window->arrangements()[1];
        CHECK(portrait.shape == Arrangement::Shape::Portrait);
        CHECK(landscape.shape == Arrangement::Shape::Landscape);
        CHECK(portrait.width <= 320);
        CHECK(portrait.height <= 568);
        CHECK(landscape.width <= 568);
        CHECK(landscape.height <= 260);
        // A dialog with its 44 px title bar and its edge fits beside the board's buttons,
        // below the menu, on its side; and upright, between the buttons and the board.
        if (window == &w.about) {
            CHECK(landscape.width + 2 <= 568 - 308 - 8);
            CHECK(landscape.height + 46 <= 260 - 48 - 8);
            CHECK(portrait.height + 46 <= w.form.arrangements()[0].uncovered.y - 8 - 300 - 8);
        }
    }
    CHECK(w.form.arrangements()[0].width == 320);
    CHECK(w.form.arrangements()[1].height == 260);
}

TEST_CASE("every target is finger-sized and apart, no label's middle is near one, no text small") {
    Windows w;
    for (const ui::Window *window :
         {static_cast<const ui::Window *>(&w.form), static_cast<const ui::Window *>(&w.about)}) {
        for (const Arrangement &arrangement : window->arrangements()) {
            CAPTURE(window->name());
            CAPTURE(static_cast<int>(arrangement.shape));
            checkForAThumb(*window, arrangement);
        }
    }
}

TEST_CASE("what a box leaves in view is the whole finishing board, and the lanes stay apart") {
    Windows w;
    for (const Arrangement &arrangement : w.form.arrangements()) {
        CAPTURE(static_cast<int>(arrangement.shape));
        const PixelRect clear = arrangement.uncovered;
        for (const ui::Control *control : w.form.controls()) {
            const std::string &name = control->name();
            const bool onBoard = control->place().y == 8040;
            const auto place =
                ui::arrangedPlace(arrangement, name, control->place(), ui::FontSize::Pt1425);
            if (!onBoard || !place)
                continue;
            CAPTURE(name);
            CHECK(place->rect.x >= clear.x);
            CHECK(place->rect.y >= clear.y);
            CHECK(place->rect.right() <= clear.right());
            CHECK(place->rect.bottom() <= clear.bottom());
        }
        for (int k = 1; k < ui::MainWindowDesign::horseCount; ++k) {
            const ui::PictureBox *above = w.form.horse(k).runner;
            const ui::PictureBox *below = w.form.horse(k + 1).runner;
            const auto a = ui::arrangedPlace(arrangement, *above);
            const auto b = ui::arrangedPlace(arrangement, *below);
            CHECK(a->rect.bottom() <= b->rect.y);
            CHECK(a->scale == doctest::Approx(b->scale));
        }
    }
}

TEST_CASE("a region moves and scales its part of the design, lines keep their thickness") {
    Arrangement arrangement;
    arrangement.regions = {{{1500, 1500, 3000, 3000}, 10, 20, 0.5}};
    struct Case {
        ui::TwipsRect place;
        ui::FontSize font;
        PixelRect rect;
        int fontPixels;
    };
    const Case cases[] = {
        // 100 px from the region's corner becomes 50; 16 px text would be 8, so it stays 12.
        {{3000, 3000, 1500, 600}, ui::FontSize::Pt12, {60, 70, 50, 20}, 12},
        {{1500, 1500, 0, 1500}, ui::FontSize::Default, {10, 20, 0, 50}, 12},
        {{1500, 2250, 1500, 15}, ui::FontSize::Pt1575, {10, 45, 50, 1}, 12},
    };
    for (const Case &c : cases) {
        const auto place = ui::arrangedPlace(arrangement, "x", c.place, c.font);
        REQUIRE(place);
        CHECK(place->rect == c.rect);
        CHECK(place->fontPixels == c.fontPixels);
        CHECK(place->scale == 0.5);
    }
    CHECK_FALSE(ui::arrangedPlace(arrangement, "x", {0, 0, 100, 100}, ui::FontSize::Default));
    arrangement.places = {{"x", {1, 2, 44, 44}}};
    const auto own = ui::arrangedPlace(arrangement, "x", {0, 0, 100, 100}, ui::FontSize::Pt1425);
    REQUIRE(own);
    CHECK(own->rect == PixelRect{1, 2, 44, 44});
    CHECK(own->fontPixels == 19);
}
