#include "about_dialog.h"
#include "doctest_text.h"
#include "form_driver.h"
#include "main_window.h"
#include "readable.h"
#include "recording_desktop.h"
#include "rules/random_source.h"
#include "scheme.h"

#include <doctest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using Scheme = std::array<ui::Rgb, 4>;

// By ui::SystemColor: highlighted text (the main window's ground), button face, button text,
// window text.
const Scheme standard{ui::white, ui::slotGrey, ui::black, ui::black};
const Scheme highContrastBlack{ui::black, ui::black, ui::white, ui::white};
const Scheme highContrastWhite{ui::white, ui::white, ui::black, ui::black};
// A dark theme whose grounds are not pure black.
const Scheme dusk{ui::Rgb{32, 32, 40}, ui::Rgb{45, 45, 48}, ui::Rgb{230, 230, 230},
                  ui::Rgb{240, 240, 240}};
// Chromium's dark scheme: its highlighted text stays white, as its button text turns white.
const Scheme browserDark{ui::white, ui::Rgb{107, 107, 107}, ui::white, ui::white};

struct NamedScheme {
    const char *name;
    Scheme colors;
};
const NamedScheme schemes[] = {
    {"standard", standard},
    {"high contrast black", highContrastBlack},
    {"high contrast white", highContrastWhite},
    {"dusk", dusk},
    {"browser dark", browserDark},
};

// The window's labels with a caption, as drawn on the desktop's scheme.
struct Shown {
    std::string name;
    ui::Window::LabelColors colors;
    double needed;
};
std::vector<Shown> captionedLabels(const ui::Window &window) {
    std::vector<Shown> shown;
    for (const ui::Control *control : window.controls()) {
        if (control->kind() != ui::Control::Kind::Label)
            continue;
        const auto &label = static_cast<const ui::Label &>(*control);
        if (!label.caption().empty())
            shown.push_back(
                {label.name(), window.shownColors(label), neededContrast(window, label)});
    }
    return shown;
}

// A race run to its end, so the board holds all six horses in their colours.
// A race to its end, OK pressed on each of its boxes.
void runRace(RecordingDesktop &desktop, MainWindow &form) {
    form.startButton->click();
    REQUIRE(tickIfEnabled(form.gateTimer));
    while (tickIfEnabled(form.runTimer)) {
    }
    desktop.answerAll();
}

void checkReadable(const ui::Window &window) {
    for (const Shown &label : captionedLabels(window)) {
        CAPTURE(label.name);
        CHECK(ui::contrastRatio(label.colors.text, label.colors.back) >= label.needed - 1e-9);
    }
}

} // namespace

TEST_CASE("contrastRatio follows the WCAG definition") {
    CHECK(ui::contrastRatio(ui::black, ui::white) == doctest::Approx(21.0));
    CHECK(ui::contrastRatio(ui::white, ui::black) == doctest::Approx(21.0));
    CHECK(ui::contrastRatio(ui::slotGrey, ui::slotGrey) == doctest::Approx(1.0));
    // Black on pure blue, the fourth lane tag as designed.
    CHECK(ui::contrastRatio(ui::black, ui::Rgb{0, 0, 255}) == doctest::Approx(2.44).epsilon(0.01));
    CHECK(ui::contrastRatio(ui::white, ui::Rgb{0, 0, 255}) == doctest::Approx(8.59).epsilon(0.01));
}

TEST_CASE("readableText where a scheme colour meets a fixed one") {
    const ui::Color buttonText = ui::SystemColor::ButtonText;
    const ui::Color face = ui::SystemColor::ButtonFace;
    const ui::Rgb blue{0, 0, 255};
    struct Row {
        const char *what;
        ui::Color text;
        ui::Rgb textNow;
        ui::Color ground;
        ui::Rgb groundNow;
        ui::Rgb pairedNow;
        ui::Rgb expected;
    };
    const Row rows[] = {
        // Scheme text on a fixed ground falls back to the standard value when that reads better.
        {"white scheme text on a white tag", buttonText, ui::white, ui::white, ui::white, ui::white,
         ui::black},
        {"white scheme text on blue stays", buttonText, ui::white, blue, blue, blue, ui::white},
        {"standard text on blue stays as designed", buttonText, ui::black, blue, blue, blue,
         ui::black},
        // Fixed text on a scheme ground takes the paired text colour when that reads better.
        {"fixed black on a black face", ui::black, ui::black, face, ui::black, ui::white,
         ui::white},
        {"fixed black on the standard face stays", ui::black, ui::black, face, ui::slotGrey,
         ui::black, ui::black},
        // Both fixed, or the scheme's own pair: the design, or the scheme, answers for it.
        {"fixed on fixed", ui::white, ui::white, ui::white, ui::white, ui::black, ui::white},
        {"scheme on scheme", buttonText, ui::white, face, ui::white, ui::white, ui::white},
        // Button text on the window's highlighted-text ground is no pair of the scheme's.
        {"white button text on a white window", buttonText, ui::white,
         ui::SystemColor::HighlightText, ui::white, ui::white, ui::black},
        {"button text on a dark window stays", buttonText, ui::white,
         ui::SystemColor::HighlightText, ui::black, ui::white, ui::white},
    };
    for (const Row &row : rows) {
        CAPTURE(std::string(row.what));
        CHECK(ui::readableText(row.text, row.textNow, row.ground, row.groundNow, row.pairedNow) ==
              row.expected);
    }
}

TEST_CASE("every caption stays readable on every scheme") {
    for (const NamedScheme &scheme : schemes) {
        CAPTURE(std::string(scheme.name));
        RecordingDesktop desktop;
        desktop.scheme = scheme.colors;
        rules::Mt19937Source random(7);
        MainWindow form(desktop, random);
        desktop.show(form);
        checkReadable(form);
        // The board in the horses' colours, in race 1 (scheme text) and in race 2 (fixed black).
        runRace(desktop, form);
        checkReadable(form);
        form.nextRaceButton->click();
        runRace(desktop, form);
        checkReadable(form);

        form.versionMenu->click();
        REQUIRE(form.about());
        checkReadable(*form.about());
    }
}

TEST_CASE("the standard scheme shows every colour as designed") {
    RecordingDesktop desktop;
    rules::Mt19937Source random(7);
    MainWindow form(desktop, random);
    desktop.show(form);
    runRace(desktop, form);
    form.versionMenu->click();
    REQUIRE(form.about());
    for (const ui::Window *window :
         {static_cast<const ui::Window *>(&form), static_cast<const ui::Window *>(form.about())}) {
        for (const ui::Control *control : window->controls()) {
            if (control->kind() != ui::Control::Kind::Label)
                continue;
            const auto &label = static_cast<const ui::Label &>(*control);
            CAPTURE(label.name());
            const ui::Window::LabelColors shown = window->shownColors(label);
            CHECK(shown.text == window->resolve(label.foreColor()));
            CHECK(shown.back ==
                  window->resolve(label.isOpaque() ? label.backColor() : window->background()));
        }
    }
}

TEST_CASE("colours of the scheme are read when drawn, not when the window was made") {
    RecordingDesktop desktop;
    rules::Mt19937Source random(7);
    MainWindow form(desktop, random);
    CHECK(form.shownColors(*form.balance).back == ui::slotGrey);
    desktop.scheme = highContrastBlack;
    CHECK(form.resolve(form.background()) == ui::black);
    CHECK(form.shownColors(*form.balance).back == ui::black);
    CHECK(form.shownColors(*form.balance).text == ui::white);
    // Lane tag 1: the scheme's white text on its fixed white bracket reads in black.
    CHECK(form.shownColors(*form.horse(1).laneTag).back == ui::white);
    CHECK(form.shownColors(*form.horse(1).laneTag).text == ui::black);
    // Lane tag 2's colours are both fixed.
    CHECK(form.shownColors(*form.horse(2).laneTag).text == ui::white);
}

TEST_CASE("the focus moves on to the next control that can take it") {
    RecordingDesktop desktop;
    rules::Mt19937Source random(7);
    MainWindow form(desktop, random);
    CHECK(form.nextInTabOrder(nullptr) == form.horse(1).runner);
    CHECK(form.nextInTabOrder(nullptr, false) == form.startButton);
    CHECK(form.nextInTabOrder(form.horse(6).runner) == form.horse(1).stakeButton);
    // Disabled buttons are passed over, and the order comes round at its end.
    CHECK(form.nextInTabOrder(form.startButton) == form.horse(1).runner);
    CHECK(form.nextInTabOrder(form.horse(1).runner, false) == form.startButton);

    form.horse(3).stakeButton->click();
    CHECK(form.nextInTabOrder(form.horse(6).runner) == form.horse(3).stakeButton);
    CHECK(form.nextInTabOrder(form.horse(3).stakeButton) == form.startButton);
    CHECK(form.nextInTabOrder(form.startButton) == form.redoButton);
    // BETやり直し disables itself: the focus goes round to the first runner.
    form.redoButton->click();
    CHECK(form.nextInTabOrder(form.redoButton) == form.horse(1).runner);

    runRace(desktop, form);
    // Only つぎのれーすへ is enabled among the buttons; pressing it leaves the runners first.
    CHECK(form.nextInTabOrder(form.horse(6).runner) == form.nextRaceButton);
    form.nextRaceButton->click();
    CHECK(form.nextInTabOrder(form.nextRaceButton) == form.horse(1).runner);

    // A window where nothing can take the focus.
    ui::AboutDialog dialog(desktop);
    dialog.okButton->setEnabled(false);
    dialog.iconBox->setVisible(false);
    CHECK(dialog.nextInTabOrder(nullptr) == nullptr);
    CHECK(dialog.nextInTabOrder(dialog.okButton) == nullptr);
}
