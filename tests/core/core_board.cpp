#include "design_only.h"
#include "doctest_text.h"
#include "main_window.h"
#include "main_window_design.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Exact on all four values: a control that is off by a single twip fails its row.
bool operator==(ui::TwipsRect a, ui::TwipsRect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The search runs from the bottom of the stack and the first match wins. A missing name gives
// null, so callers either require the result before using it or compare it with a member of the
// window.
const ui::Control *find(const ui::Window &window, const std::string &name) {
    for (const ui::Control *control : window.controls()) {
        if (control->name() == name)
            return control;
    }
    return nullptr;
}

// C and kind must belong together, since nothing but the kind test guards the static_cast. A
// control of another kind gives null, just as a missing name does.
template<typename C>
const C *findAs(const ui::Window &window, const std::string &name, ui::Control::Kind kind) {
    const ui::Control *control = find(window, name);
    return control && control->kind() == kind ? static_cast<const C *>(control) : nullptr;
}

// Hidden controls count too: the kind is the only thing looked at.
std::size_t countKind(const ui::Window &window, ui::Control::Kind kind) {
    return static_cast<std::size_t>(
        std::count_if(window.controls().begin(), window.controls().end(),
                      [kind](const ui::Control *c) { return c->kind() == kind; }));
}

// Controls are listed from the bottom up, so a larger index lies nearer the viewer. A control that
// is not in the window gives the size of the stack.
std::size_t stackIndex(const ui::Window &window, const ui::Control *control) {
    const auto &stack = window.controls();
    return static_cast<std::size_t>(std::find(stack.begin(), stack.end(), control) - stack.begin());
}

// The control a click at this point in twips would reach: the topmost shown one there. A line
// covers one pixel's width.
const ui::Control *controlAt(const ui::Window &window, int x, int y) {
    const auto &stack = window.controls();
    // Walking the stack backwards meets the topmost control first, so the first hit is the one
    // that covers the others at that point.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const ui::Control *control = *it;
        // Each horse keeps two hidden frame pictures among the controls, and these must not catch
        // the point. Picture boxes are the one kind whose visibility is asked about here.
        if (control->kind() == ui::Control::Kind::PictureBox &&
            !static_cast<const ui::PictureBox *>(control)->isVisible())
            continue;
        ui::TwipsRect r = control->place();
        if (control->kind() == ui::Control::Kind::Line) {
            // The hit test below leaves out the right and bottom edges, so a vertical line of
            // width 0 would contain no point. Widened to one pixel, a line at x 1440 takes x from
            // 1440 to 1454.
            r.width = std::max(r.width, ui::twipsPerPixel);
            r.height = std::max(r.height, ui::twipsPerPixel);
        }
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height)
            return control;
    }
    return nullptr;
}

// The tipster counts from 0, as an index into markCells, while horses count from 1. The result
// holds horse 1's mark at index 0.
std::vector<ui::Text> columnOfMarks(const ui::MainWindowDesign &form, int tipster) {
    std::vector<ui::Text> marks;
    for (int k = 1; k <= 6; ++k)
        marks.push_back(form.horse(k).markCells[tipster]->caption());
    return marks;
}

// An empty text counts the blank cells, which is how the start-up test finds the four horses a
// tipster left unmarked.
std::size_t countOf(const std::vector<ui::Text> &texts, const ui::Text &text) {
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// The scheme's button colours, as references; the rest are fixed.
constexpr ui::Color face = ui::SystemColor::ButtonFace;
constexpr ui::Color text = ui::SystemColor::ButtonText;
constexpr ui::Color turf = ui::Rgb{0, 128, 0};
constexpr ui::Color grey = ui::Rgb{192, 192, 192};

// A label's box: opaque without an edge, opaque with the sunken edge, or transparent.
enum class Look { Plain, Sunken, Clear };

// The expected state of one label. Rows are filled by position, so a new field has to go in at the
// same place in each row of the table; place reads x, y, width, height.
struct LabelRow {
    const char *name;
    ui::TwipsRect place;
    const char16_t *caption;
    ui::FontSize font;
    ui::Color back;
    ui::Color fore;
    ui::Align align;
    Look look;
};

constexpr auto f12 = ui::FontSize::Pt12, f14 = ui::FontSize::Pt1425, f15 = ui::FontSize::Pt1575;
constexpr auto L = ui::Align::Left, R = ui::Align::Right, C = ui::Align::Center;
constexpr auto plain = Look::Plain, sunken = Look::Sunken, clear = Look::Clear;

// Every label but the 24 mark cells, which follow as a grid.
const LabelRow labelRows[] = {
    {"Label1", {360, 2760, 7815, 5175}, u"", f14, turf, text, L, sunken},
    {"Label2", {120, 120, 255, 1695}, u"1 2 3 4 5 6", f14, face, text, L, plain},
    {"Label27", {2400, 120, 615, 1695}, u"ばいばいばいばいばいばい", f14, face, text, L, plain},
    {"Label28", {1920, 120, 375, 255}, u"", f14, face, text, R, plain},
    {"Label29", {1920, 360, 375, 255}, u"", f14, face, text, R, plain},
    {"Label30", {1920, 720, 375, 255}, u"", f14, face, text, R, plain},
    {"Label31", {1920, 960, 375, 255}, u"", f14, face, text, R, plain},
    {"Label32", {1920, 1320, 375, 255}, u"", f14, face, text, R, plain},
    {"Label33", {1920, 1560, 375, 255}, u"", f14, face, text, R, plain},
    {"Label34", {3120, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label35", {3720, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label36", {4320, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label37", {4920, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label38", {5520, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label39", {6120, 600, 615, 375}, u"0", f14, face, text, R, sunken},
    {"Label40", {3120, 1080, 735, 375}, u"のこり", f14, face, text, L, plain},
    {"Label41", {3840, 1080, 1095, 375}, u"", f14, face, text, R, plain},
    {"Label42", {4920, 1080, 615, 375}, u"point", f14, face, text, L, plain},
    {"Label43", {6000, 1080, 375, 375}, u"第", f15, face, text, L, plain},
    {"Label44", {6360, 1080, 375, 375}, u"1", f15, face, text, R, plain},
    {"Label45", {6720, 1080, 975, 375}, u"れーす", f15, face, text, L, plain},
    {"Label46", {0, 3000, 375, 375}, u"1", f14, ui::Rgb{255, 255, 255}, text, C, sunken},
    {"Label47",
     {0, 3840, 375, 375},
     u"2",
     f14,
     ui::Rgb{0, 0, 0},
     ui::Rgb{255, 255, 255},
     C,
     sunken},
    {"Label48", {0, 4680, 375, 375}, u"3", f14, ui::Rgb{255, 0, 0}, text, C, sunken},
    {"Label49", {0, 5520, 375, 375}, u"4", f14, ui::Rgb{0, 0, 255}, text, C, sunken},
    {"Label50", {0, 6360, 375, 375}, u"5", f14, ui::Rgb{255, 255, 0}, text, C, sunken},
    {"Label51", {0, 7200, 375, 375}, u"6", f14, ui::Rgb{0, 255, 0}, text, C, sunken},
    {"Label52", {360, 8040, 495, 375}, u"１着", f14, face, text, L, clear},
    {"Label53", {960, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
    {"Label54", {1560, 8040, 495, 375}, u"２着", f14, face, text, L, clear},
    {"Label55", {2160, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
    {"Label60", {2760, 8040, 495, 375}, u"３着", f14, face, text, L, clear},
    {"Label56", {3360, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
    {"Label61", {3960, 8040, 495, 375}, u"４着", f14, face, text, L, clear},
    {"Label57", {4560, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
    {"Label62", {5160, 8040, 495, 375}, u"５着", f14, face, text, L, clear},
    {"Label58", {5760, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
    {"Label63", {6360, 8040, 495, 375}, u"６着", f14, face, text, L, clear},
    {"Label59", {6960, 8040, 375, 375}, u"", f14, grey, text, C, sunken},
};

// The mark cells: tipster t's column at x, horse k's row at its top.
constexpr int markColumnX[4] = {480, 840, 1200, 1560};
// The rows stand in three pairs: the steps alternate between 240 and 360 twips, as in 120, 360,
// 720, 960. A top therefore cannot be worked out as a multiple of the row number. The odds labels,
// Label28 to Label33, use the same six tops.
constexpr int rowTop[6] = {120, 360, 720, 960, 1320, 1560};

void checkLabel(const ui::Window &form, const LabelRow &row) {
    // Names the row in a failure message, which would otherwise point at the same line for all the
    // labels.
    INFO(std::string(row.name));
    const auto *label = findAs<ui::Label>(form, row.name, ui::Control::Kind::Label);
    // Stops the test at a missing label, because each check below reads through the pointer.
    REQUIRE(label);
    CHECK(label->place() == row.place);
    CHECK(label->caption() == ui::Text(row.caption));
    CHECK(label->font() == row.font);
    CHECK(label->backColor() == row.back);
    CHECK(label->foreColor() == row.fore);
    CHECK(label->alignment() == row.align);
    // One Look stands for two properties. Sunken expects a border and an opaque box, Plain an
    // opaque box without a border, and Clear neither of them.
    CHECK(label->isBordered() == (row.look == Look::Sunken));
    CHECK(label->isOpaque() == (row.look != Look::Clear));
}

// Like LabelRow, filled by position. It has no colours or alignment, but says whether the button
// can be pressed before the first race.
struct ButtonRow {
    const char *name;
    ui::TwipsRect place;
    const char16_t *caption;
    ui::FontSize font;
    bool enabled;
};

// The last two rows start disabled, and the focus test further down likewise expects two buttons
// to be passed over.
const ButtonRow buttonRows[] = {
    {"Command1", {3120, 120, 615, 375}, u"1", f14, true},
    {"Command2", {3720, 120, 615, 375}, u"2", f14, true},
    {"Command3", {4320, 120, 615, 375}, u"3", f14, true},
    {"Command4", {4920, 120, 615, 375}, u"4", f14, true},
    {"Command5", {5520, 120, 615, 375}, u"5", f14, true},
    {"Command6", {6120, 120, 615, 375}, u"6", f14, true},
    {"Command7", {3720, 1560, 2415, 495}, u"れーすすたーと！", f14, true},
    {"Command8", {3720, 2040, 2415, 495}, u"つぎのれーすへ", f14, false},
    {"Command9", {6840, 480, 1215, 495}, u"BETやり直し", ui::FontSize::Default, false},
};

// doctest builds a new fixture for each run of a test, so the recorded messages and windows start
// empty each time. The window is a local of the test and is destroyed before the desktop it was
// made on.
struct Fixture {
    RecordingDesktop m_desktop;
};

} // namespace

TEST_CASE_FIXTURE(Fixture, "windowFrame") {
    DesignOnly form(m_desktop);
    CHECK(form.name() == "Form1");
    CHECK(form.caption() == u"ぽてとこ");
    CHECK(form.style() == ui::Window::Style::Main);
    CHECK(form.clientWidth() == 8115);
    CHECK(form.clientHeight() == 8460);
    CHECK(form.clientWidth() / ui::twipsPerPixel == 541);
    CHECK(form.clientHeight() / ui::twipsPerPixel == 564);
    // The size checks read through the icon, so a window without one has to stop here.
    REQUIRE(form.icon());
    CHECK(form.icon()->width == 32);
    CHECK(form.icon()->height == 32);
    // The system colour for highlighted text, white in the standard scheme.
    CHECK(form.background() == ui::SystemColor::HighlightText);
    // The line above checks that the design keeps a reference to the system colour; this one
    // checks what that reference comes to when it is drawn.
    CHECK(form.resolve(form.background()) == ui::white);

    const auto &entries = form.menu();
    // Required rather than checked, because the next two lines index into the list.
    REQUIRE(entries.size() == 2);
    CHECK(entries[0] == form.versionMenu);
    CHECK(entries[1] == form.quitMenu);
    CHECK(form.versionMenu->name() == "Mnuversion");
    CHECK(form.quitMenu->name() == "Mnuquit");
    CHECK(form.versionMenu->caption() == u"ばあじょん情報");
    CHECK(form.quitMenu->caption() == u"しゅーりょー");
    // Even the bare design has a handler on both entries. The test only asks whether one is set
    // and does not call it.
    for (const ui::MenuEntry *entry : entries)
        CHECK(entry->onClick);
}

TEST_CASE_FIXTURE(Fixture, "controlCounts") {
    DesignOnly form(m_desktop);
    CHECK(countKind(form, ui::Control::Kind::Label) == 63);
    CHECK(countKind(form, ui::Control::Kind::CommandButton) == 9);
    CHECK(countKind(form, ui::Control::Kind::PictureBox) == 18);
    CHECK(countKind(form, ui::Control::Kind::Line) == 6);
    // The four kinds make up all 96 controls, so a control of a fifth kind would break this sum
    // although the four counts above still held. Timers are kept in a list of their own.
    CHECK(form.controls().size() == 63 + 9 + 18 + 6);
    CHECK(form.timers().size() == 3);
    // Together with the count of 63, finding each of the 63 names means that no label name is used
    // twice or skipped. The same holds for the three loops that follow.
    for (int n = 1; n <= 63; ++n) {
        CAPTURE(n);
        CHECK(findAs<ui::Label>(form, "Label" + std::to_string(n), ui::Control::Kind::Label));
    }
    for (int n = 1; n <= 9; ++n) {
        CAPTURE(n);
        CHECK(findAs<ui::CommandButton>(form, "Command" + std::to_string(n),
                                        ui::Control::Kind::CommandButton));
    }
    for (int n = 1; n <= 18; ++n) {
        CAPTURE(n);
        CHECK(findAs<ui::PictureBox>(form, "Picture" + std::to_string(n),
                                     ui::Control::Kind::PictureBox));
    }
    for (int n = 1; n <= 6; ++n) {
        CAPTURE(n);
        CHECK(findAs<ui::Line>(form, "Line" + std::to_string(n), ui::Control::Kind::Line));
    }
}

TEST_CASE_FIXTURE(Fixture, "labelsInDesignState") {
    DesignOnly form(m_desktop);
    // The table has 39 rows and the grid below adds 24, which makes the 63 labels that
    // controlCounts expects.
    for (const LabelRow &row : labelRows)
        checkLabel(form, row);
    for (int t = 0; t < 4; ++t) {
        for (int k = 1; k <= 6; ++k) {
            // The grid is numbered column by column from Label3: tipster 0 has Label3 to Label8,
            // and tipster 3 with horse 6 gives 3 + 18 + 5, Label26. That fills the gap between
            // Label2 and Label27 in the table.
            const std::string name = "Label" + std::to_string(3 + 6 * t + (k - 1));
            const ui::TwipsRect place{markColumnX[t], rowTop[k - 1], 255, 255};
            // The row only points at the characters of name, so name has to live until checkLabel
            // returns.
            checkLabel(form, {name.c_str(), place, u"", f12, face, text, L, plain});
            CHECK(form.horse(k).markCells[t] == find(form, name));
        }
    }
    // The two narrow columns spread their wrapped text over the six rows of cells.
    for (const ui::Control *control : form.controls()) {
        if (control->kind() != ui::Control::Kind::Label)
            continue;
        CAPTURE(control->name());
        const int lines = static_cast<const ui::Label *>(control)->fittedLines();
        // The two columns must come to exactly six lines, one for each row of cells. The other
        // labels expect 0, so a label that newly asks for fitting fails here until it is added to
        // the condition.
        CHECK(lines == (control == form.forecastHorseNumbers || control == form.oddsUnits ? 6 : 0));
    }
}

TEST_CASE_FIXTURE(Fixture, "buttonsInDesignState") {
    DesignOnly form(m_desktop);
    for (const ButtonRow &row : buttonRows) {
        INFO(std::string(row.name));
        const auto *button =
            findAs<ui::CommandButton>(form, row.name, ui::Control::Kind::CommandButton);
        REQUIRE(button);
        CHECK(button->place() == row.place);
        CHECK(button->caption() == ui::Text(row.caption));
        CHECK(button->font() == row.font);
        CHECK(button->enabled() == row.enabled);
        // None of the main window's buttons takes the role of the default or the cancel button.
        CHECK(!button->isDefault());
        CHECK(!button->isCancel());
    }
    // The table proved what each named button looks like; this proves that horse k's member really
    // is the button with that name.
    for (int k = 1; k <= 6; ++k)
        CHECK(form.horse(k).stakeButton == find(form, "Command" + std::to_string(k)));
}

TEST_CASE_FIXTURE(Fixture, "picturesLinesAndTimers") {
    DesignOnly form(m_desktop);
    for (int k = 1; k <= 6; ++k) {
        CAPTURE(k);
        const ui::MainWindowDesign::Horse &horse = form.horse(k);
        // Lanes are 840 twips apart, so runner 1 stands at y 2880 and runner 6 at 7080. All start
        // at the same x.
        CHECK(horse.runner->place() == ui::TwipsRect{480, 2880 + 840 * (k - 1), 870, 615});
        // The runner's position is also kept as a float, which the race moves. It has to agree
        // with the whole-number place at the start.
        CHECK(horse.runner->left() == 480.0f);
        CHECK(horse.runner->isVisible());
        CHECK(!horse.runner->isBordered());
        CHECK(!horse.frameA->isVisible());
        CHECK(!horse.frameB->isVisible());
        // Horse k owns the pictures 2k - 1 and 2k as its frames and 12 + k as its runner: horse 6
        // has Picture11, Picture12 and Picture18.
        CHECK(horse.frameA->name() == "Picture" + std::to_string(2 * k - 1));
        CHECK(horse.frameB->name() == "Picture" + std::to_string(2 * k));
        CHECK(horse.runner->name() == "Picture" + std::to_string(12 + k));
        // Every picture box is sized to its 58 x 41 picture.
        for (const ui::PictureBox *box : {horse.runner, horse.frameA, horse.frameB}) {
            // 58 pixels of 15 twips are 870, and 41 are 615. Box and picture are each compared, so
            // neither can change size without the other.
            CHECK(box->place().width == 870);
            CHECK(box->place().height == 615);
            REQUIRE(box->picture());
            CHECK(box->picture()->width * ui::twipsPerPixel == box->place().width);
            CHECK(box->picture()->height * ui::twipsPerPixel == box->place().height);
        }
        // Three runs of six labels follow the horse number: lane tags from Label46, stakes from
        // Label34 and odds from Label28.
        CHECK(horse.laneTag == find(form, "Label" + std::to_string(45 + k)));
        CHECK(horse.stakeCell == find(form, "Label" + std::to_string(33 + k)));
        CHECK(horse.oddsCell == find(form, "Label" + std::to_string(27 + k)));
    }
    // The same six colours, in the same order, as the backgrounds of the lane tags Label46 to
    // Label51 in the table.
    const ui::Rgb brackets[] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},
                                {0, 0, 255},     {255, 255, 0}, {0, 255, 0}};
    for (int k = 1; k <= 6; ++k)
        CHECK(form.horse(k).bracket == brackets[k - 1]);

    // The gate runs from the top edge of the turf, 2760, down to 7920, one pixel short of the
    // turf's bottom edge at 2760 + 5175 = 7935.
    CHECK(form.gateLine->from().x == 1440);
    CHECK(form.gateLine->from().y == 2760);
    CHECK(form.gateLine->to().x == 1440);
    CHECK(form.gateLine->to().y == 7920);
    CHECK(form.gateLine->color() == ui::SystemColor::WindowText);
    const ui::Line *const doors[] = {form.gateDoors[0], form.gateDoors[1], form.gateDoors[2],
                                     form.gateDoors[3], form.gateDoors[4]};
    // A door lies in the gap between two lanes: runner 1 ends at 2880 + 615 = 3495, the first door
    // is at 3600, and runner 2 begins at 3720.
    const int doorY[] = {3600, 4440, 5280, 6120, 6960};
    for (int i = 0; i < 5; ++i) {
        CAPTURE(i);
        CHECK(doors[i]->from().x == 1440);
        CHECK(doors[i]->to().x == 2160);
        CHECK(doors[i]->from().y == doorY[i]);
        CHECK(doors[i]->to().y == doorY[i]);
        // In the design the doors have the colour of the turf beneath them, so they do not show
        // while the gate is closed.
        CHECK(doors[i]->color() == turf);
    }

    REQUIRE(form.timers().size() == 3);
    // The order of the timers is checked as well as their number, since they are reached by index
    // here.
    CHECK(form.timers()[0] == form.gateTimer);
    CHECK(form.timers()[1] == form.runTimer);
    CHECK(form.timers()[2] == form.gallopTimer);
    CHECK(form.gateTimer->interval() == 1500);
    CHECK(form.runTimer->interval() == 1);
    CHECK(form.gallopTimer->interval() == 200);
    // No timer may run in the design state; the game switches them on as a race goes forward.
    for (const ui::Timer *timer : {form.gateTimer, form.runTimer, form.gallopTimer})
        CHECK(!timer->enabled());
}

TEST_CASE_FIXTURE(Fixture, "stackingPutsRunnersAndButtonsOnTop") {
    DesignOnly form(m_desktop);
    const auto &stack = form.controls();
    // The fifteen topmost are the runners and the buttons.
    REQUIRE(stack.size() > 15);
    // Fifteen is six runners and nine buttons. Their order among themselves is left open.
    for (std::size_t i = stack.size() - 15; i < stack.size(); ++i) {
        CAPTURE(stack[i]->name());
        // Visibility tells a runner from a frame: both are picture boxes, but only the runners are
        // shown in the design.
        const bool runner = stack[i]->kind() == ui::Control::Kind::PictureBox &&
                            static_cast<const ui::PictureBox *>(stack[i])->isVisible();
        // The second pair of parentheses hands doctest a single bool, because it cannot take an
        // expression with || apart.
        CHECK((runner || stack[i]->kind() == ui::Control::Kind::CommandButton));
    }
    // The turf is a large opaque label, so a line or lane tag that lay below it would be covered.
    const std::size_t turfAt = stackIndex(form, form.turf);
    for (const ui::Line *line : {form.gateLine, form.gateDoors[0], form.gateDoors[1],
                                 form.gateDoors[2], form.gateDoors[3], form.gateDoors[4]})
        CHECK(stackIndex(form, line) > turfAt);
    for (int k = 1; k <= 6; ++k)
        CHECK(stackIndex(form, form.horse(k).laneTag) > turfAt);

    const auto centre = [](const ui::Control *c) {
        return std::pair{c->place().x + c->place().width / 2, c->place().y + c->place().height / 2};
    };
    const auto at = [&](std::pair<int, int> point) {
        return controlAt(form, point.first, point.second);
    };
    CHECK(at(centre(form.horse(1).runner)) == form.horse(1).runner);
    CHECK(at(centre(form.horse(6).runner)) == form.horse(6).runner);
    // The point is on the line's left edge, and its y lies between the door at 4440 and runner 3
    // at 4560, so nothing else competes for it.
    CHECK(at({1440, 4500}) == form.gateLine);
    // Halfway along the first door, which runs from x 1440 to 2160. The turf also covers this
    // point, so a hit on the door shows that it lies above.
    CHECK(at({1800, 3600}) == form.gateDoors[0]);
    CHECK(at({4500, 6000}) == form.turf);
    CHECK(at(centre(form.startButton)) == form.startButton);
    // The stake buttons overlap their neighbours by one pixel.
    const ui::Control *overlap = at({3720, 300});
    // Button 1 reaches from 3120 up to 3735 and button 2 starts at 3720, so x 3720 belongs to
    // both. Either may lie on top, but nothing else may show through.
    CHECK((overlap == form.horse(1).stakeButton || overlap == form.horse(2).stakeButton));
}

TEST_CASE_FIXTURE(Fixture, "focusOrderSkipsDisabledButtons") {
    DesignOnly form(m_desktop);
    const std::vector<ui::Control *> order{
        form.horse(1).runner,      form.horse(2).runner,      form.horse(3).runner,
        form.horse(4).runner,      form.horse(5).runner,      form.horse(6).runner,
        form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
        form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
        form.startButton,          form.nextRaceButton,       form.redoButton};
    // The full order keeps the disabled buttons, so that they have their place as soon as they are
    // enabled. The runners come before all the buttons.
    CHECK(form.tabOrder() == order);

    // What Tab walks through: disabled buttons are skipped, so the start button leads back to
    // runner 1, which has the focus first.
    std::vector<const ui::Control *> focusable;
    for (const ui::Control *control : form.tabOrder()) {
        // Only buttons are asked whether they are enabled; a runner always stays in the list.
        if (control->kind() == ui::Control::Kind::CommandButton &&
            !static_cast<const ui::CommandButton *>(control)->enabled())
            continue;
        focusable.push_back(control);
    }
    const std::vector<const ui::Control *> expected{
        form.horse(1).runner,      form.horse(2).runner,      form.horse(3).runner,
        form.horse(4).runner,      form.horse(5).runner,      form.horse(6).runner,
        form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
        form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
        form.startButton};
    CHECK(focusable == expected);
}

// Readers hear of the balance, the race number, the stakes and the finishing order as they
// change; a new race's 30 forecast cells would drown them.
TEST_CASE_FIXTURE(Fixture, "liveLabelsAreTheBalanceRaceNumberStakesAndSlots") {
    DesignOnly form(m_desktop);
    std::vector<std::string> live;
    for (const ui::Control *control : form.controls()) {
        if (control->kind() == ui::Control::Kind::Label &&
            static_cast<const ui::Label *>(control)->isLive())
            live.push_back(control->name());
    }
    // The controls come in stacking order, so both lists are sorted before they are compared.
    std::sort(live.begin(), live.end());
    std::vector<std::string> expected{"Label41", "Label44"};
    // 34 to 39 are the stakes. The finishing slots are 53 and then 55 to 59, because 54 is the
    // caption of second place.
    for (int n : {34, 35, 36, 37, 38, 39, 53, 55, 56, 57, 58, 59})
        expected.push_back("Label" + std::to_string(n));
    std::sort(expected.begin(), expected.end());
    CHECK(live == expected);
}

// What a reader is told: a number with the words around it, which it then passes over; news
// only of a live label that shows something; and at the start, the balance and the race.
TEST_CASE_FIXTURE(Fixture, "readersHearNumbersWithTheirWords") {
    DesignOnly form(m_desktop);
    // Only the number is set. The words that are spoken around it have to come from the design.
    form.balance->setCaption(u"28");
    CHECK(form.balance->spokenText() == u"のこり 28 point");
    CHECK(form.balance->announcement() == u"のこり 28 point");
    CHECK(form.raceNumber->spokenText() == u"第 1 れーす");
    // The opening text joins the balance and the race number, each with its own words, and puts a
    // comma between them.
    CHECK(form.openingAnnouncement() == u"のこり 28 point、第 1 れーす");
    for (const ui::Label *word :
         {form.balanceCaption, form.balanceUnit, form.raceNumberPrefix, form.raceNumberSuffix}) {
        CAPTURE(word->name());
        // These labels are already read out as part of their number, and would be heard twice if a
        // reader stopped at them too.
        CHECK(word->isDecoration());
    }

    ui::Label *first = form.finishingSlots()[0];
    first->setCaption(u"4");
    CHECK(first->announcement() == u"1着 4");
    first->setCaption(u"");
    // An emptied slot is no news, although asking for its text still gives the place it stands
    // for.
    CHECK(first->announcement().empty());
    CHECK(first->spokenText() == u"1着");
    form.horse(1).oddsCell->setCaption(u"4");
    CHECK(form.horse(1).oddsCell->spokenText() == u"1番のオッズ 4");
    // The odds cell has a text to speak when asked, but it is not live, so a change in it is not
    // announced.
    CHECK(form.horse(1).oddsCell->announcement().empty());
}

// A stake button shows only its horse's number; its description says what it does.
TEST_CASE_FIXTURE(Fixture, "stakeButtonsSayWhichHorseTheyBack") {
    DesignOnly form(m_desktop);
    for (int k = 1; k <= 6; ++k) {
        const ui::CommandButton &button = *form.horse(k).stakeButton;
        CHECK(button.caption() == ui::fromAscii(std::to_string(k)));
        CHECK(button.accessibleDescription() ==
              ui::fromAscii(std::to_string(k)) + u"番の馬に1point賭ける");
    }
}

// A front end that draws a picture box itself learns of it being shown or hidden, and only of
// a real change, as it does of the box's place and picture.
TEST_CASE_FIXTURE(Fixture, "pictureBoxesTellTheirPeerWhenShownOrHidden") {
    // Declared before the window and so destroyed after it, which keeps the pointer given to
    // setPeer valid for as long as the window exists.
    struct Counting final : ui::Peer {
        void changed() override { ++changes; }
        int changes = 0;
    } peer;
    DesignOnly form(m_desktop);
    form.horse(1).runner->setPeer(&peer);
    form.horse(1).runner->setVisible(false);
    CHECK(peer.changes == 1);
    form.horse(1).runner->setVisible(false);
    // Hiding what is already hidden leaves the count at 1; a peer told of it would draw again for
    // nothing.
    CHECK(peer.changes == 1);
    form.horse(1).runner->setVisible(true);
    CHECK(peer.changes == 2);
    CHECK(form.horse(1).runner->isVisible());
    // Detaches the peer, so that the window is torn down without one.
    form.horse(1).runner->setPeer(nullptr);
}

TEST_CASE_FIXTURE(Fixture, "runnersStartWithAPictureOfTheirOwn") {
    DesignOnly form(m_desktop);
    for (int k = 1; k <= 6; ++k) {
        CAPTURE(k);
        const ui::MainWindowDesign::Horse &horse = form.horse(k);
        REQUIRE(horse.runner->picture());
        REQUIRE(horse.frameA->picture());
        REQUIRE(horse.frameB->picture());
        // The runner begins with a picture object of its own that has the same pixels as frame A.
        // Comparing the pictures themselves can therefore tell a runner that has not yet galloped
        // from one showing frame A.
        CHECK(horse.runner->picture() != horse.frameA->picture());
        CHECK(horse.runner->picture() != horse.frameB->picture());
        CHECK(!horse.frameA->picture()->pixels.empty());
        CHECK(horse.runner->picture()->width == horse.frameA->picture()->width);
        CHECK(horse.runner->picture()->pixels == horse.frameA->picture()->pixels);
        // Were the two frames alike, the gallop would change pictures without any visible
        // movement.
        CHECK(horse.frameA->picture()->pixels != horse.frameB->picture()->pixels);
        // Looking only at lower numbers compares each pair of horses once and never a horse with
        // itself.
        for (int other = 1; other < k; ++other)
            CHECK(horse.frameA->picture()->pixels != form.horse(other).frameA->picture()->pixels);
    }
}

TEST_CASE_FIXTURE(Fixture, "startUpShowsBalanceAndAForecast") {
    rules::Mt19937Source random(7);
    MainWindow form(m_desktop, random);
    CHECK(form.state().balance == 30.0);
    CHECK(form.balance->caption() == u"30");
    for (int t = 0; t < 4; ++t) {
        CAPTURE(t);
        const std::vector<ui::Text> marks = columnOfMarks(form, t);
        CHECK(countOf(marks, u"◎") == 1);
        CHECK(countOf(marks, u"○") == 1);
        CHECK(countOf(marks, u"") == 4);
    }
    int sum = 0;
    for (int k = 1; k <= 6; ++k) {
        CAPTURE(k);
        int expected = 10;
        for (const ui::Label *cell : form.horse(k).markCells)
            expected -= cell->caption() == u"◎" ? 2 : cell->caption() == u"○" ? 1 : 0;
        CHECK(form.horse(k).oddsCell->caption() == ui::fromAscii(std::to_string(expected)));
        CHECK(form.horse(k).stakeCell->caption() == u"0");
        sum += expected;
    }
    CHECK(sum == 48);
    CHECK(form.raceNumber->caption() == u"1");
    for (const ui::Label *slot : form.finishingSlots())
        CHECK(slot->caption().empty());
    CHECK(m_desktop.messages.empty());
}

TEST_CASE_FIXTURE(Fixture, "differentSeedsGiveDifferentForecasts") {
    // Both sources are declared before the windows that draw from them, and so outlive them.
    rules::Mt19937Source first(1), second(2);
    MainWindow a(m_desktop, first);
    MainWindow b(m_desktop, second);
    std::vector<ui::Text> marksA, marksB;
    for (int t = 0; t < 4; ++t) {
        for (const ui::Text &mark : columnOfMarks(a, t))
            marksA.push_back(mark);
        for (const ui::Text &mark : columnOfMarks(b, t))
            marksB.push_back(mark);
    }
    // All 24 cells are compared, so one differing mark is enough. The test speaks for these two
    // seeds only.
    CHECK(marksA != marksB);
}
