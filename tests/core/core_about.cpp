#include "about_dialog.h"
#include "doctest_text.h"
#include "form_driver.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

bool operator==(ui::TwipsRect a, ui::TwipsRect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

enum class Closing { OkClicked, Enter, Escape, CloseBox };

struct ClosingRow {
    const char *name;
    Closing closing;
};
const ClosingRow closingRows[] = {
    {"OK clicked", Closing::OkClicked},
    {"Enter", Closing::Enter},
    {"Esc", Closing::Escape},
    {"close box", Closing::CloseBox},
};

void closeDialog(ui::AboutDialog &dialog, Closing closing) {
    switch (closing) {
    case Closing::OkClicked:
        dialog.okButton->click();
        break;
    case Closing::Enter:
        RecordingDesktop::pressEnter(dialog);
        break;
    case Closing::Escape:
        RecordingDesktop::pressEscape(dialog);
        break;
    case Closing::CloseBox:
        dialog.closed();
        break;
    }
}

float runnerLefts(const MainWindow &form) {
    float sum = 0;
    for (int k = 1; k <= 6; ++k)
        sum += form.horse(k).runner->left();
    return sum;
}

struct AboutFixture {
    AboutFixture() { m_desktop.show(*m_form); }

    // The menu entry, and the dialog it leaves on the screen.
    ui::AboutDialog *openDialog() {
        m_form->versionMenu->click();
        return m_form->about();
    }

    RecordingDesktop m_desktop;
    rules::Mt19937Source m_random{20240601};
    std::unique_ptr<MainWindow> m_form = std::make_unique<MainWindow>(m_desktop, m_random);
    ui::Color buttonFace = ui::SystemColor::ButtonFace;
};

} // namespace

TEST_CASE_FIXTURE(AboutFixture, "textsAreExact") {
    // Written as bytes so that the half-width katakana cannot pass for full-width ones.
    const std::string halfWidthVersion = "\xEF\xBE\x8A\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBD\xBC"
                                         "\xEF\xBE\x9E\xEF\xBD\xAE\xEF\xBE\x9D";
    const std::string potetoko = "\xE3\x81\xBD\xE3\x81\xA6\xE3\x81\xA8\xE3\x81\x93";
    ui::AboutDialog dialog(m_desktop);
    struct Row {
        const char *name;
        ui::Text shown;
        std::string expected;
    };
    const Row rows[] = {
        {"caption", dialog.caption(), potetoko + "\xE3\x81\xAE" + halfWidthVersion + "情報"},
        {"title line", dialog.titleLabel->caption(), potetoko},
        {"version line", dialog.versionLabel->caption(), halfWidthVersion + " 1.0.2"},
        {"button", dialog.okButton->caption(), "OK"},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.name));
        CHECK(ui::toUtf8(row.shown) == row.expected);
    }
    // A contact notice, then the closing words.
    const std::string description = ui::toUtf8(dialog.descriptionLabel->caption());
    const std::string closingWords = "がんばって予想してねっ。";
    REQUIRE(description.size() > closingWords.size());
    CHECK(description.substr(description.size() - closingWords.size()) == closingWords);
}

TEST_CASE_FIXTURE(AboutFixture, "dialogIsAFixedDialogInTheButtonFace") {
    ui::AboutDialog dialog(m_desktop);
    CHECK(dialog.name() == "frmAbout");
    CHECK(dialog.style() == ui::Window::Style::FixedDialog);
    CHECK(dialog.clientWidth() == 3360);
    CHECK(dialog.clientHeight() == 3090);
    CHECK(dialog.clientWidth() / ui::twipsPerPixel == 224);
    CHECK(dialog.clientHeight() / ui::twipsPerPixel == 206);
    CHECK(dialog.background() == buttonFace);
    CHECK(!dialog.icon());
    CHECK(dialog.menu().empty());
    CHECK(dialog.timers().empty());
    CHECK(!dialog.isOpen());
    CHECK(dialog.controls().size() == 5);
}

TEST_CASE_FIXTURE(AboutFixture, "controlsStandWhereDesigned") {
    ui::AboutDialog dialog(m_desktop);
    struct Row {
        const ui::Control *control;
        const char *name;
        ui::TwipsRect place;
    };
    const Row rows[] = {
        {dialog.iconBox, "picIcon", {240, 240, 540, 540}},
        {dialog.titleLabel, "lblTitle", {840, 240, 2325, 480}},
        {dialog.versionLabel, "lblVersion", {840, 840, 2325, 225}},
        {dialog.descriptionLabel, "lblDescription", {840, 1125, 2115, 1290}},
        {dialog.okButton, "cmdOK", {1080, 2640, 1310, 345}},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.name));
        REQUIRE(row.control);
        CHECK(row.control->name() == row.name);
        CHECK(row.control->place() == row.place);
        CHECK(std::count(dialog.controls().begin(), dialog.controls().end(), row.control) == 1);
    }
    for (const ui::Label *label :
         {dialog.titleLabel, dialog.versionLabel, dialog.descriptionLabel}) {
        CAPTURE(label->name());
        CHECK(label->isOpaque());
        CHECK(!label->isBordered());
        CHECK(label->alignment() == ui::Align::Left);
        CHECK(label->backColor() == buttonFace);
        // The version line keeps the button text; the title and the notice are fixed black.
        CHECK(label->foreColor() == (label == dialog.versionLabel
                                         ? ui::Color(ui::SystemColor::ButtonText)
                                         : ui::Color(ui::black)));
        CHECK(label->font() ==
              (label == dialog.titleLabel ? ui::FontSize::Pt1575 : ui::FontSize::Default));
    }
    CHECK(dialog.okButton->font() == ui::FontSize::Default);
    CHECK(dialog.okButton->enabled());
}

// 32 x 32 pixels inside a sunken edge of two pixels: 36 pixels, 540 twips.
TEST_CASE_FIXTURE(AboutFixture, "iconSitsInASunkenBox") {
    ui::AboutDialog dialog(m_desktop);
    CHECK(dialog.iconBox->isBordered());
    CHECK(dialog.iconBox->isVisible());
    REQUIRE(dialog.iconBox->picture());
    const ui::Bitmap &icon = *dialog.iconBox->picture();
    CHECK(icon.width == 32);
    CHECK(icon.height == 32);
    CHECK((icon.width + 4) * ui::twipsPerPixel == dialog.iconBox->place().width);
    CHECK((icon.height + 4) * ui::twipsPerPixel == dialog.iconBox->place().height);
    CHECK(icon.pixels == ui::iconPicture()->pixels);
    CHECK(icon.pixels == m_form->icon()->pixels);
}

TEST_CASE_FIXTURE(AboutFixture, "okIsDefaultAndCancelAndHasTheFocusThenTheIcon") {
    ui::AboutDialog dialog(m_desktop);
    CHECK(dialog.okButton->isDefault());
    CHECK(dialog.okButton->isCancel());
    const std::vector<ui::Control *> order{dialog.okButton, dialog.iconBox};
    CHECK(dialog.tabOrder() == order);
}

TEST_CASE_FIXTURE(AboutFixture, "menuKeepsOneDialog") {
    ui::AboutDialog *first = openDialog();
    REQUIRE(first);
    CHECK(first->isOpen());
    CHECK(m_desktop.windowsMade == 2);
    CHECK(m_desktop.shown.back() == "frmAbout");

    // A second click brings the same dialog to the front.
    m_desktop.shown.clear();
    REQUIRE(openDialog() == first);
    CHECK(m_desktop.windowsMade == 2);
    CHECK(m_desktop.shown == std::vector<std::string>{"frmAbout"});

    first->okButton->click();
    CHECK(!m_form->about());
    CHECK(m_desktop.closed == std::vector<std::string>{"frmAbout"});

    // After OK the next click makes a new one, filled afresh.
    ui::AboutDialog *second = openDialog();
    REQUIRE(second);
    CHECK(second->isOpen());
    CHECK(m_desktop.windowsMade == 3);
    CHECK(second->versionLabel->caption() == u"ﾊﾞｰｼﾞｮﾝ 1.0.2");
    CHECK(second->caption() == u"ぽてとこのﾊﾞｰｼﾞｮﾝ情報");
}

TEST_CASE_FIXTURE(AboutFixture, "dialogCloses") {
    for (const ClosingRow &row : closingRows) {
        SUBCASE(row.name) {
            ui::AboutDialog *dialog = openDialog();
            REQUIRE(dialog);
            closeDialog(*dialog, row.closing);
            CHECK(!m_form->about());
            CHECK(m_form->isOpen());
            CHECK(m_desktop.endRequests == 0);
            // Closed is closed: the next click makes a dialog again.
            REQUIRE(openDialog());
            CHECK(m_desktop.windowsMade == 3);
        }
    }
}

TEST_CASE_FIXTURE(AboutFixture, "mainWindowStaysUsableWithTheDialogOpen") {
    REQUIRE(openDialog());
    m_form->horse(1).stakeButton->click();
    CHECK(m_form->horse(1).stakeCell->caption() == u"1");
    m_form->startButton->click();
    REQUIRE(tickIfEnabled(m_form->gateTimer));
    CHECK(m_form->runTimer->enabled());

    const float before = runnerLefts(*m_form);
    for (int tick = 0; tick < 20; ++tick)
        REQUIRE(tickIfEnabled(m_form->runTimer));
    CHECK(runnerLefts(*m_form) > before);
    CHECK(m_form->about());
}

// Closing the main window by its close box ends the game but not the program while the
// dialog is open; the dialog stays until it is closed itself.
TEST_CASE_FIXTURE(AboutFixture, "dialogOutlivesTheMainWindow") {
    ui::AboutDialog *dialog = openDialog();
    REQUIRE(dialog);
    m_form->closed();
    CHECK(!m_form->isOpen());
    CHECK(m_form->about() == dialog);
    CHECK(dialog->isOpen());
    CHECK(m_desktop.endRequests == 0);
    dialog->okButton->click();
    CHECK(!m_form->about());
    CHECK(m_desktop.endRequests == 0);
}

TEST_CASE_FIXTURE(AboutFixture, "quitOnlyAsksToEnd") {
    struct Row {
        const char *name;
        bool racing;
        bool withDialog;
    };
    const Row rows[] = {
        {"ready", false, false},
        {"ready, dialog open", false, true},
        {"racing", true, false},
        {"racing, dialog open", true, true},
    };
    for (const Row &row : rows) {
        SUBCASE(row.name) {
            m_form->horse(3).stakeButton->click();
            if (row.racing) {
                m_form->startButton->click();
                REQUIRE(tickIfEnabled(m_form->gateTimer));
                for (int tick = 0; tick < 10; ++tick)
                    REQUIRE(tickIfEnabled(m_form->runTimer));
            }
            if (row.withDialog)
                REQUIRE(openDialog());
            m_form->quitMenu->click();
            CHECK(m_desktop.endRequests == 1);
            CHECK(m_desktop.messages.empty());
            CHECK(m_form->state().balance == 29.0);
            CHECK(m_form->horse(3).stakeCell->caption() == u"1");
            CHECK(m_form->balance->caption() == u"29");
        }
    }
}

// The close box mid-race: the race stops where it stands, and no tick that was already on its
// way moves, places or pays anything.
TEST_CASE_FIXTURE(AboutFixture, "closingTheWindowStopsTheTimersMidRace") {
    m_form->horse(2).stakeButton->click();
    m_form->startButton->click();
    REQUIRE(tickIfEnabled(m_form->gateTimer));
    for (int tick = 0; tick < 10; ++tick)
        REQUIRE(tickIfEnabled(m_form->runTimer));
    const float lefts = runnerLefts(*m_form);
    const std::string board = boardOf(*m_form);

    m_form->closed();
    for (const ui::Timer *timer : {m_form->gateTimer, m_form->runTimer, m_form->gallopTimer})
        CHECK(!timer->enabled());
    for (int tick = 0; tick < 2000; ++tick) {
        m_form->gateTimer->tick();
        m_form->runTimer->tick();
        m_form->gallopTimer->tick();
    }
    CHECK(runnerLefts(*m_form) == lefts);
    CHECK(boardOf(*m_form) == board);
    CHECK(m_desktop.messages.empty());
    CHECK(m_desktop.endRequests == 0);
    CHECK(m_form->state().balance == 29.0);
}

TEST_CASE_FIXTURE(AboutFixture, "pictureControlsHaveAccessibleNames") {
    ui::AboutDialog dialog(m_desktop);
    std::set<ui::Text> names{dialog.iconBox->accessibleName()};
    CHECK(!dialog.iconBox->accessibleName().empty());
    for (int k = 1; k <= 6; ++k) {
        const ui::Text &name = m_form->horse(k).runner->accessibleName();
        CAPTURE(name);
        CHECK(name.find(ui::fromAscii(std::to_string(k))) != ui::Text::npos);
        names.insert(name);
    }
    CHECK(names.size() == 7);
}

// Readers give a dialog's labels only when they look like sentences of several words, which
// Japanese text never does: the dialog says all of its text in its description.
TEST_CASE_FIXTURE(AboutFixture, "theDialogDescribesItsWholeText") {
    ui::AboutDialog dialog(m_desktop);
    CHECK(dialog.accessibleDescription() == dialog.titleLabel->caption() + u"、" +
                                                dialog.versionLabel->caption() + u"、" +
                                                dialog.descriptionLabel->caption());
    CHECK(dialog.accessibleDescription().find(u"ﾊﾞｰｼﾞｮﾝ 1.0.2") != ui::Text::npos);
}
