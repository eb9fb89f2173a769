// What every front end takes from the core instead of working it out itself: pixels at a scale,
// where a line and a runner are drawn, a timer's period, the buttons Enter and Esc press, where
// Tab goes, where a window first stands, and when a closed window's peer may go.
#include "about_dialog.h"
#include "design_only.h"
#include "dispatcher.h"
#include "placement.h"
#include "recording_desktop.h"

#include <doctest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The scales Windows offers: 100 %, 125 %, 150 % and 200 %.
constexpr int dpis[] = {96, 120, 144, 192};

struct Rect {
    int x, y, width, height;
};

ui::PixelRect pixelRectOf(const Rect &r) {
    return {r.x, r.y, r.width, r.height};
}

// A window with three buttons and a picture box in its focus order: b, picture, a, c.
class FocusWindow final : public ui::Window {
public:
    explicit FocusWindow(ui::Desktop &desktop, ui::Window::Style style = Style::Main)
        : Window(desktop, "Focus", style, 3000, 3000) {
        a = add<ui::CommandButton>("A", ui::TwipsRect{0, 0, 600, 300}, ui::FontSize::Default, u"a");
        b = add<ui::CommandButton>("B", ui::TwipsRect{600, 0, 600, 300}, ui::FontSize::Default,
                                   u"b");
        c = add<ui::CommandButton>("C", ui::TwipsRect{1200, 0, 600, 300}, ui::FontSize::Default,
                                   u"c");
        picture = add<ui::PictureBox>("P", ui::TwipsRect{0, 600, 870, 615}, ui::Picture{});
        setTabOrder({b, picture, a, c});
    }
    ui::CommandButton *a{};
    ui::CommandButton *b{};
    ui::CommandButton *c{};
    ui::PictureBox *picture{};
};

} // namespace

TEST_CASE("twips become the nearest whole pixel at each scale, halves away from zero") {
    struct Case {
        int twips;
        int pixels[4];
    };
    // 15 twips are a pixel at 96 dpi; 7 and 8 twips fall either side of half a pixel there,
    // 5 twips are exactly half a pixel at 144 dpi.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {15, {1, 1, 2, 2}},
        {7, {0, 1, 1, 1}},
        {8, {1, 1, 1, 1}},
        {5, {0, 0, 1, 1}},
        {-5, {0, 0, -1, -1}},
        {-8, {-1, -1, -1, -1}},
        {1310, {87, 109, 131, 175}},
        {2390, {159, 199, 239, 319}},
        {8115, {541, 676, 812, 1082}},
        {8460, {564, 705, 846, 1128}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i) {
            CAPTURE(c.twips);
            CAPTURE(dpis[i]);
            CHECK(ui::pixels(c.twips, dpis[i]) == c.pixels[i]);
        }
    }
    CHECK(ui::pixels(15) == 1);
}

TEST_CASE("a runner's fractional left edge goes to the nearest pixel at each scale") {
    struct Case {
        float twips;
        int pixels[4];
    };
    const Case cases[] = {
        {480.0f, {32, 40, 48, 64}},      {487.5f, {33, 41, 49, 65}},
        {487.4f, {32, 41, 49, 65}},      {7200.25f, {480, 600, 720, 960}},
        {7207.5f, {481, 601, 721, 961}}, {7207.4f, {480, 601, 721, 961}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i) {
            CAPTURE(c.twips);
            CAPTURE(dpis[i]);
            CHECK(ui::pixels(c.twips, dpis[i]) == c.pixels[i]);
        }
    }
}

// Each edge is converted on its own: a width that is no whole number of pixels comes out
// wider or narrower by the place it starts at, and controls that meet in twips meet on screen.
TEST_CASE("a place keeps its edges where the twips put them") {
    struct Case {
        ui::TwipsRect place;
        Rect pixels[4];
    };
    const Case cases[] = {
        // The forecast's horse-number column.
        {{120, 120, 255, 1695},
         {{8, 8, 17, 113}, {10, 10, 21, 141}, {12, 12, 26, 170}, {16, 16, 34, 226}}},
        // The version dialog's OK button, 1310 twips wide.
        {{1080, 2640, 1310, 345},
         {{72, 176, 87, 23}, {90, 220, 109, 29}, {108, 264, 131, 35}, {144, 352, 175, 46}}},
        // Stake button 2, which overlaps button 1 by 15 twips.
        {{3720, 120, 615, 375},
         {{248, 8, 41, 25}, {310, 10, 51, 31}, {372, 12, 62, 38}, {496, 16, 82, 50}}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i) {
            CAPTURE(c.place.x);
            CAPTURE(dpis[i]);
            CHECK(ui::pixelRect(c.place, dpis[i]) == pixelRectOf(c.pixels[i]));
        }
    }
    // Side by side in twips, side by side in pixels at every scale.
    for (int dpi : dpis) {
        CAPTURE(dpi);
        const ui::PixelRect left = ui::pixelRect({1000, 0, 1003, 100}, dpi);
        const ui::PixelRect right = ui::pixelRect({2003, 0, 997, 100}, dpi);
        CHECK(left.right() == right.x);
    }
}

TEST_CASE("a line is one pixel thick at every scale; a runner stands at its left edge") {
    RecordingDesktop desktop;
    ui::Window window(desktop, "Track", ui::Window::Style::Main, 8115, 8460);
    const ui::Line gate("Gate", {1440, 2760}, {1440, 7920}, ui::black);
    const ui::Line door("Door", {1440, 3600}, {2160, 3600}, ui::black);
    // Between pixels at 120 dpi: the edges round to one and the same pixel.
    const ui::Line thin("Thin", {1450, 100}, {1455, 200}, ui::black);
    ui::PictureBox runner("Runner", {480, 2880, 870, 615}, ui::Picture{});
    runner.setLeft(3000.5f);
    ui::Label label("Label", {120, 120, 255, 1695}, ui::FontSize::Pt12, u"", ui::white, ui::black);

    struct Case {
        const ui::Control *control;
        Rect pixels[4];
    };
    const Case cases[] = {
        {&gate, {{96, 184, 1, 344}, {120, 230, 1, 430}, {144, 276, 1, 516}, {192, 368, 1, 688}}},
        {&door, {{96, 240, 48, 1}, {120, 300, 60, 1}, {144, 360, 72, 1}, {192, 480, 96, 1}}},
        {&thin, {{97, 7, 1, 6}, {121, 8, 1, 9}, {145, 10, 1, 10}, {193, 13, 1, 14}}},
        {&runner,
         {{200, 192, 58, 41}, {250, 240, 73, 51}, {300, 288, 87, 62}, {400, 384, 116, 82}}},
        {&label, {{8, 8, 17, 113}, {10, 10, 21, 141}, {12, 12, 26, 170}, {16, 16, 34, 226}}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 4; ++i) {
            CAPTURE(c.control->name());
            CAPTURE(dpis[i]);
            CHECK(ui::shownRect(*c.control, dpis[i]) == pixelRectOf(c.pixels[i]));
        }
    }
}

TEST_CASE("a timer ticks at its interval, but never faster than every 10 ms") {
    struct Case {
        int interval;
        int period;
    };
    const Case cases[] = {{1, 10}, {9, 10}, {10, 10}, {11, 11}, {200, 200}, {1500, 1500}};
    for (const Case &c : cases) {
        CAPTURE(c.interval);
        CHECK(ui::Timer("T", c.interval).period() == c.period);
    }
}

TEST_CASE("Enter and Esc press the buttons the design marks, the first of each") {
    RecordingDesktop desktop;
    FocusWindow window(desktop);
    CHECK(window.defaultButton() == nullptr);
    CHECK(window.cancelButton() == nullptr);
    window.c->setDefault(true);
    window.b->setCancel(true);
    window.a->setCancel(true);
    CHECK(window.defaultButton() == window.c);
    CHECK(window.cancelButton() == window.a);

    ui::AboutDialog about(desktop);
    CHECK(about.defaultButton() != nullptr);
    CHECK(about.defaultButton() == about.cancelButton());
    CHECK(about.defaultButton()->name() == "cmdOK");
}

// A window inside a page lets Tab leave it past the last stop instead of coming round.
TEST_CASE("without coming round, the focus order stops at its ends") {
    RecordingDesktop desktop;
    FocusWindow window(desktop);
    struct Case {
        const ui::Control *from;
        bool forward;
        const ui::Control *comingRound;
        const ui::Control *stopping;
    };
    window.c->setEnabled(false);
    const Case cases[] = {
        {nullptr, true, window.b, window.b},
        {nullptr, false, window.a, window.a},
        {window.b, true, window.picture, window.picture},
        {window.a, true, window.b, nullptr},
        {window.c, true, window.b, nullptr},
        {window.b, false, window.a, nullptr},
        {window.picture, false, window.b, window.b},
    };
    for (const Case &c : cases) {
        CAPTURE(c.from ? c.from->name() : std::string("none"));
        CAPTURE(c.forward);
        CHECK(window.nextInTabOrder(c.from, c.forward) == c.comingRound);
        CHECK(window.nextInTabOrder(c.from, c.forward, false) == c.stopping);
    }
    // Alone in the order, a stop is its own next when coming round, and the end otherwise.
    window.picture->setVisible(false);
    window.a->setEnabled(false);
    CHECK(window.nextInTabOrder(window.b) == window.b);
    CHECK(window.nextInTabOrder(window.b, true, false) == nullptr);
}

TEST_CASE("each window first stands where the design puts it on the screen") {
    RecordingDesktop desktop;
    const DesignOnly form(desktop);
    CHECK(form.screenPosition().x == 105);
    CHECK(form.screenPosition().y == 615);
    const ui::AboutDialog about(desktop);
    CHECK(about.screenPosition().x == 2910);
    CHECK(about.screenPosition().y == 3150);
}

// A handler that closes its window may still be running on what showed it.
TEST_CASE("what a handler retires lives until the outermost handler has returned") {
    ui::Dispatcher dispatcher;
    std::weak_ptr<int> outside;
    {
        auto gone = std::make_shared<int>(1);
        outside = gone;
        dispatcher.retire(std::move(gone));
    }
    CHECK(outside.expired());

    std::weak_ptr<int> inner;
    bool aliveAfterInner = false;
    bool runningInside = false;
    dispatcher.run([&] {
        // A message box's loop delivers a tick, whose handler closes the window.
        dispatcher.run([&] {
            auto gone = std::make_shared<int>(2);
            inner = gone;
            dispatcher.retire(std::move(gone));
        });
        aliveAfterInner = !inner.expired();
        runningInside = dispatcher.running();
    });
    CHECK(aliveAfterInner);
    CHECK(runningInside);
    CHECK(inner.expired());
    CHECK(!dispatcher.running());
}
