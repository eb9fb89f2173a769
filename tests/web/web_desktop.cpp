// The browser front end on a page without a browser: the elements it makes, and the events the
// test sends it, clicks, ticks and closed boxes, as the page would.
#include "web_desktop.h"
#include "doctest_text.h"
#include "main_window.h"
#include "recording_page.h"
#include "rules/random_source.h"

#include <doctest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using ui::web::Event;
using ui::web::EventKind;

namespace {

const ui::Text allHome = u"はい　全馬ごーるいたしました";

// The game's balance is written to `balance` as the game ends, when the page has let it go.
class FormGame final : public ui::web::Game {
public:
    FormGame(ui::Desktop &desktop, std::uint32_t seed, double &balance)
        : m_random(seed)
        , m_balance(balance)
        , form(desktop, m_random) {
        desktop.show(form);
    }
    ~FormGame() override { m_balance = form.state().balance; }

private:
    rules::Mt19937Source m_random;
    double &m_balance;

public:
    MainWindow form;
};

// A window that asks for boxes: one from its button, and another from that one's answer; one
// from its timer's tick while the first may still be open; and that ends the program on a
// later tick.
class BoxWindow final : public ui::Window {
public:
    BoxWindow(ui::Desktop &desktop, std::vector<std::string> &sink)
        : Window(desktop, "Boxes", Style::Main, 3000, 3000)
        , log(sink) {
        ask = add<ui::CommandButton>("Ask", ui::TwipsRect{0, 0, 600, 300}, ui::FontSize::Default,
                                     u"?");
        ask->onClick = [this] {
            log.push_back("A asked");
            this->desktop().message(*this, u"A", [this] {
                log.push_back("A answered");
                this->desktop().message(*this, u"C", [this] { log.push_back("C answered"); });
            });
        };
        ticker = addTimer("Ticker", 50);
        ticker->onTick = [this] {
            ++ticks;
            if (ticks == askAt || askEveryTick) {
                log.push_back("B asked");
                this->desktop().message(*this, u"B", [this] { log.push_back("B answered"); });
            }
            if (ticks == endAt)
                this->desktop().endProgram();
        };
        ticker->setEnabled(true);
        setTabOrder({ask});
    }

    ui::CommandButton *ask{};
    ui::Timer *ticker{};
    int ticks = 0;
    int askAt = 0;
    int endAt = 0;
    bool askEveryTick = false;
    std::vector<std::string> &log;
};

class BoxGame final : public ui::web::Game {
public:
    BoxGame(ui::Desktop &desktop, std::vector<std::string> &log, int askAt, int endAt)
        : window(desktop, log) {
        window.askAt = askAt;
        window.endAt = endAt;
        desktop.show(window);
    }
    BoxWindow window;
};

struct Fixture {
    RecordingPage page;
    ui::web::WebDesktop desktop{page};
    // The last game's balance at its end.
    double balance = 0;

    // Plays one game of MainWindow with the player given, to its end.
    void playForm(std::uint32_t seed) {
        play([this, seed] { return std::make_unique<FormGame>(desktop, seed, balance); });
    }
    template<typename MakeGame> void play(MakeGame makeGame) {
        desktop.start(makeGame);
        page.play([this] { return desktop.playing(); });
    }
};

// The timers of the main window by their period on the page: the 10 ms floor serves the run timer.
constexpr int gatePeriod = 1500;
constexpr int runPeriod = 10;
constexpr int gallopPeriod = 200;

// What a player pressing OK and the page's clocks give while a race runs: OK on a box, the
// gate's tick, a running tick; nothing once the race is settled.
std::optional<Event> carryRace(RecordingPage &p) {
    if (p.boxOnPage)
        return p.pressOk();
    if (const int gate = p.timerWithPeriod(gatePeriod))
        return RecordingPage::tick(gate);
    if (const int run = p.timerWithPeriod(runPeriod))
        return RecordingPage::tick(run);
    return std::nullopt;
}

} // namespace

TEST_CASE_FIXTURE(Fixture, "theBoardIsOneElementPerControlInItsDesignState") {
    bool looked = false;
    page.player = [&](RecordingPage &p) {
        if (!looked) {
            looked = true;
            const int form = p.windowId("Form1");
            REQUIRE(form != 0);
            CHECK(p.windows.at(form).caption == u"ぽてとこ");
            CHECK(p.windows.at(form).background == "HighlightText");
            CHECK(p.windows.at(form).menu.size() == 2);
            CHECK(p.pictures.count(p.icon) == 1);
            std::map<std::string, int> kinds;
            std::vector<std::string> names;
            for (const auto &[id, e] : p.elements) {
                ++kinds[e.kind];
                names.push_back(e.name);
            }
            CHECK(kinds["label"] == 63);
            CHECK(kinds["button"] == 9);
            CHECK(kinds["picture"] == 18);
            CHECK(kinds["line"] == 6);
            std::sort(names.begin(), names.end());
            CHECK(std::adjacent_find(names.begin(), names.end()) == names.end());

            std::vector<std::string> order;
            for (int id : p.windows.at(form).tabOrder)
                order.push_back(p.elements.at(id).name);
            CHECK(order == std::vector<std::string>{
                               "Picture13", "Picture14", "Picture15", "Picture16", "Picture17",
                               "Picture18", "Command1", "Command2", "Command3", "Command4",
                               "Command5", "Command6", "Command7", "Command8", "Command9"});
            CHECK(p.focused == p.idOf("Picture13"));

            CHECK(p.element("Label41").caption == u"30");
            CHECK(p.element("Label44").caption == u"1");
            CHECK(p.element("Label34").caption == u"0");
            CHECK(p.element("Label34").spoken == u"1番の賭け 0");
            CHECK(p.element("Label53").spoken == u"1着");
            CHECK(p.element("Label1").back == "#008000");
            CHECK(p.element("Label41").back == "ButtonFace");
            CHECK(p.element("Label41").text == "ButtonText");
            CHECK(p.element("Label52").back == "transparent");
            CHECK(p.element("Label47").back == "#000000");
            CHECK(p.element("Label47").text == "#ffffff");
            CHECK(p.element("Line1").color == "CanvasText");
            CHECK(p.element("Line2").color == "#008000");
            CHECK(!p.element("Command8").enabled);
            CHECK(!p.element("Command9").enabled);
            CHECK(p.element("Command7").enabled);
            for (int k = 1; k <= 6; ++k) {
                CHECK(p.element("Picture" + std::to_string(12 + k)).visible);
                CHECK(p.element("Picture" + std::to_string(12 + k)).left == 32);
                CHECK(!p.element("Picture" + std::to_string(2 * k)).visible);
            }
            CHECK(p.timers.empty());

            // Every control a player sees, and the menu, has its place in both arrangements.
            using Shape = ui::Arrangement::Shape;
            CHECK(p.windows.at(form).arrangements ==
                  std::vector<Shape>{Shape::Portrait, Shape::Landscape});
            for (const auto &entry : p.elements) {
                const RecordingPage::Element &e = entry.second;
                CAPTURE(e.name);
                CHECK(e.arranged.size() == (e.kind == "picture" && !e.visible ? 0U : 2U));
            }
            CHECK(p.menuArranged.size() == 2);
            CHECK(p.element("Command1").arranged.at(Shape::Portrait) ==
                  ui::PixelRect{8, 72, 44, 44});
            CHECK(p.element("Command6").arranged.at(Shape::Landscape) ==
                  ui::PixelRect{264, 4, 44, 44});
        }
        return p.menu("Mnuquit");
    };
    playForm(1);
    CHECK(looked);
    CHECK(page.windows.empty());
    CHECK(page.elements.empty());
    // Every picture of the game went with it.
    CHECK(page.pictures.empty());
}

// While the all-home box is open the gallop goes on and the running step is off; the race is
// settled once, and the focus never rests on a disabled button.
TEST_CASE_FIXTURE(Fixture, "aRaceRunsToItsBoxesWhileTheGallopGoesOn") {
    int stakes = 0;
    int runningTicks = 0;
    ui::Text odds;
    int gallopTicksInBox = 0;
    int runnerPictureBeforeBox = 0;
    bool runnerSwappedInBox = false;
    bool runningTickDuringBox = false;
    bool focusOnDisabled = false;
    std::map<int, int> periodsSeen;
    page.player = [&](RecordingPage &p) -> Event {
        for (const auto &[id, period] : p.timers)
            periodsSeen[period]++;
        if (p.focused && p.elements.count(p.focused) && p.elements.at(p.focused).kind == "button" &&
            !p.elements.at(p.focused).enabled)
            focusOnDisabled = true;
        if (stakes < 5) {
            ++stakes;
            if (stakes == 1)
                p.focused = p.idOf("Command3");
            odds = p.element("Label30").caption;
            return p.click("Command3");
        }
        if (stakes == 5) {
            ++stakes;
            p.focused = p.idOf("Command7");
            return p.click("Command7");
        }
        if (p.boxOnPage) {
            if (p.timerWithPeriod(runPeriod))
                runningTickDuringBox = true;
            if (p.boxesShown.back().second == allHome && gallopTicksInBox < 3) {
                if (gallopTicksInBox == 0)
                    runnerPictureBeforeBox = p.element("Picture13").picture;
                else if (p.element("Picture13").picture != runnerPictureBeforeBox)
                    runnerSwappedInBox = true;
                ++gallopTicksInBox;
                return RecordingPage::tick(p.timerWithPeriod(gallopPeriod));
            }
            return p.pressOk();
        }
        if (const int gate = p.timerWithPeriod(gatePeriod))
            return RecordingPage::tick(gate);
        if (const int run = p.timerWithPeriod(runPeriod)) {
            // A gallop tick now and then, as the page's clocks would give them.
            ++runningTicks;
            const int gallop = p.timerWithPeriod(gallopPeriod);
            return RecordingPage::tick(runningTicks % 20 == 0 && gallop ? gallop : run);
        }
        return p.menu("Mnuquit");
    };
    playForm(7);
    REQUIRE(page.boxesShown.size() == 2);
    CHECK(page.boxesShown[0].second == allHome);
    const bool won = page.boxesShown[1].second == u"おめでとーございますっ！";
    CHECK((won || page.boxesShown[1].second == u"はずれー(T_T)"));
    const double oddsValue = std::stod(ui::toUtf8(odds));
    CHECK(balance == (won ? 25.0 + 5.0 * oddsValue : 25.0));
    CHECK(gallopTicksInBox == 3);
    CHECK(runnerSwappedInBox);
    CHECK(!runningTickDuringBox);
    CHECK(!focusOnDisabled);
    CHECK(page.boxesAtOnce == 0);
    CHECK(periodsSeen.count(gatePeriod));
    CHECK(periodsSeen.count(runPeriod));
    CHECK(periodsSeen.count(gallopPeriod));
    CHECK(periodsSeen.size() == 3);
}

TEST_CASE_FIXTURE(Fixture, "aSecondBoxWaitsForTheFirstAndEachReturnsAfterItsOwnOk") {
    BoxWindow *window = nullptr;
    std::vector<std::string> log;
    int step = 0;
    ui::Text onPageWhenBAsked;
    page.player = [&](RecordingPage &p) -> Event {
        ++step;
        const int ticker = p.timerWithPeriod(50);
        if (step == 1)
            return p.click("Ask", "Boxes");
        if (window->ticks < window->askAt + 3) {
            if (window->ticks == window->askAt)
                onPageWhenBAsked = p.boxesShown.back().second;
            return RecordingPage::tick(ticker);
        }
        if (p.boxOnPage)
            return p.pressOk();
        return RecordingPage::tick(ticker);
    };
    play([&] {
        auto game = std::make_unique<BoxGame>(desktop, log, 2, 40);
        window = &game->window;
        return game;
    });
    // B waited behind A, then showed when A was closed; C, asked for in A's answer, waited
    // behind B. Each was answered after its own OK.
    CHECK(onPageWhenBAsked == u"A");
    CHECK(log ==
          std::vector<std::string>{"A asked", "B asked", "A answered", "B answered", "C answered"});
    REQUIRE(page.boxesShown.size() == 3);
    CHECK(page.boxesShown[0].second == u"A");
    CHECK(page.boxesShown[1].second == u"B");
    CHECK(page.boxesShown[2].second == u"C");
    CHECK(page.boxesAtOnce == 0);
}

// A handler that asks for a box on every tick while one is open would pile them up without
// end; past four boxes open or waiting, the rest are refused and answered at once.
TEST_CASE_FIXTURE(Fixture, "boxesAskedForWithoutEndAreRefusedPastFour") {
    BoxWindow *window = nullptr;
    std::vector<std::string> log;
    int step = 0;
    std::size_t returnedBeforeOk = 0;
    page.player = [&](RecordingPage &p) -> Event {
        ++step;
        const int ticker = p.timerWithPeriod(50);
        if (step == 1)
            return p.click("Ask", "Boxes");
        if (step <= 21)
            return RecordingPage::tick(ticker);
        if (step == 22)
            returnedBeforeOk =
                static_cast<std::size_t>(std::count(log.begin(), log.end(), "B answered"));
        if (p.boxOnPage)
            return p.pressOk();
        window->askEveryTick = false;
        window->endAt = window->ticks + 1;
        return RecordingPage::tick(ticker);
    };
    play([&] {
        auto game = std::make_unique<BoxGame>(desktop, log, 0, 0);
        window = &game->window;
        window->askEveryTick = true;
        return game;
    });
    // A, then three B's waiting behind it; the other seventeen were refused.
    CHECK(returnedBeforeOk == 17);
    REQUIRE(page.boxesShown.size() == 5);
    CHECK(page.boxesShown[0].second == u"A");
    for (int i = 1; i <= 3; ++i)
        CHECK(page.boxesShown[i].second == u"B");
    CHECK(page.boxesShown[4].second == u"C");
    CHECK(page.boxesAtOnce == 0);
    CHECK(std::count(log.begin(), log.end(), "B answered") == 20);
}

// The box goes with the game, unanswered.
TEST_CASE_FIXTURE(Fixture, "endingWhileABoxIsOpenTakesItDown") {
    std::vector<std::string> log;
    int step = 0;
    page.player = [&](RecordingPage &p) -> Event {
        ++step;
        if (step == 1)
            return p.click("Ask", "Boxes");
        // The box stays open; only the clock ticks, until the tick that ends the program.
        return RecordingPage::tick(p.timerWithPeriod(50));
    };
    play([&] { return std::make_unique<BoxGame>(desktop, log, 0, 5); });
    CHECK(log == std::vector<std::string>{"A asked"});
    REQUIRE(page.boxesShown.size() == 1);
    CHECK(page.boxOnPage == 0);
    CHECK(page.timers.empty());
    CHECK(page.windows.empty());
    CHECK(step == 6);
}

// What the player does elsewhere while a box is open, and between one box and the next, is
// dropped, as a desktop drops input to a window a modal box blocks.
TEST_CASE_FIXTURE(Fixture, "inputBehindABoxChangesNothing") {
    int stakes = 0;
    bool started = false;
    bool triedBehindBox = false;
    bool reachedFinished = false;
    std::vector<std::size_t> boxCounts;
    page.player = [&](RecordingPage &p) -> Event {
        if (stakes < 2) {
            ++stakes;
            return p.click("Command1");
        }
        if (!started) {
            started = true;
            return p.click("Command7");
        }
        if (p.boxOnPage && p.boxesShown.size() == 1 && !triedBehindBox) {
            triedBehindBox = true;
            return p.menu("Mnuversion");
        }
        if (p.boxOnPage && p.boxesShown.size() == 1) {
            boxCounts.push_back(p.boxesShown.size());
            return p.pressOk();
        }
        if (boxCounts.size() == 1 && p.boxesShown.size() == 2 && p.boxOnPage) {
            boxCounts.push_back(p.boxesShown.size());
            return p.menu("Mnuquit");
        }
        if (const auto event = carryRace(p))
            return *event;
        reachedFinished = true;
        CHECK(p.windowId("frmAbout") == 0);
        CHECK(p.element("Command8").enabled);
        return p.menu("Mnuquit");
    };
    playForm(3);
    CHECK(triedBehindBox);
    // The quit sent while the result box was open did not end the game there.
    CHECK(reachedFinished);
    CHECK(page.boxesShown.size() == 2);
    CHECK(boxCounts == std::vector<std::size_t>{1, 2});
}

TEST_CASE_FIXTURE(Fixture, "aNewGameStartsAfreshAfterTheEnd") {
    int firstWindow = 0;
    page.player = [&](RecordingPage &p) -> Event {
        if (p.element("Label41").caption == u"30") {
            firstWindow = p.windowId("Form1");
            return p.click("Command2");
        }
        return p.menu("Mnuquit");
    };
    playForm(11);
    CHECK(balance == 29.0);
    // The notice stands in for the game once it has ended.
    CHECK(page.endNotice);

    // Events of the old game that were still on their way find nothing to act on.
    std::vector<Event> waiting{{EventKind::Click, page.idOf("Command2")},
                               {EventKind::Tick, 12345},
                               {EventKind::NewGame, 0}};
    bool noticeWhileWaiting = true;
    page.player = [&](RecordingPage &p) {
        noticeWhileWaiting = noticeWhileWaiting && p.endNotice;
        const Event event = waiting.front();
        waiting.erase(waiting.begin());
        return event;
    };
    page.play([&] { return !desktop.playing(); });
    CHECK(noticeWhileWaiting);
    CHECK(!page.endNotice);
    CHECK(waiting.empty());

    // The notice's button started a game afresh.
    bool looked = false;
    page.player = [&](RecordingPage &p) -> Event {
        if (!looked) {
            looked = true;
            CHECK(p.windowId("Form1") != 0);
            CHECK(p.windowId("Form1") != firstWindow);
            CHECK(p.element("Label41").caption == u"30");
            CHECK(p.element("Label44").caption == u"1");
            CHECK(p.element("Label35").caption == u"0");
        }
        return p.menu("Mnuquit");
    };
    page.play([&] { return desktop.playing(); });
    CHECK(looked);
}

// Whatever stands on the page when the game ends, a race running, the version dialog open or
// closed by its close box, it all goes with the game: elements, windows, clocks and pictures.
TEST_CASE_FIXTURE(Fixture, "anEndedGameLeavesNothingOnThePage") {
    for (const bool dialogClosed : {false, true}) {
        CAPTURE(dialogClosed);
        std::vector<std::function<Event(RecordingPage &)>> steps{
            [](RecordingPage &p) { return p.click("Command3"); },
            [](RecordingPage &p) { return p.click("Command7"); },
            [](RecordingPage &p) { return p.menu("Mnuversion"); },
            [dialogClosed](RecordingPage &p) -> Event {
                if (dialogClosed)
                    return {EventKind::CloseWindow, p.windowId("frmAbout")};
                return p.tick(p.timerWithPeriod(1500));
            },
            [dialogClosed](RecordingPage &p) {
                CHECK(!p.timers.empty());
                CHECK(p.windows.size() == (dialogClosed ? 1u : 2u));
                return p.menu("Mnuquit");
            },
        };
        std::size_t step = 0;
        page.player = [&](RecordingPage &p) {
            REQUIRE(step < steps.size());
            return steps[step++](p);
        };
        playForm(5);
        CHECK(step == steps.size());
        CHECK(page.elements.empty());
        CHECK(page.windows.empty());
        CHECK(page.timers.empty());
        CHECK(page.pictures.empty());
    }
}

// The one refusal: a stake with no points left sounds the page's beep and changes nothing.
TEST_CASE_FIXTURE(Fixture, "aStakeWithNoPointsLeftBeeps") {
    int clicks = 0;
    ui::Text stakeBeforeLast;
    page.player = [&](RecordingPage &p) -> Event {
        if (clicks < 31) {
            ++clicks;
            if (clicks == 31) {
                stakeBeforeLast = p.element("Label39").caption;
                CHECK(p.beeps == 0);
            }
            return p.click("Command6");
        }
        CHECK(p.element("Label39").caption == stakeBeforeLast);
        return p.menu("Mnuquit");
    };
    playForm(4);
    CHECK(stakeBeforeLast == u"30");
    CHECK(page.beeps == 1);
}

TEST_CASE_FIXTURE(Fixture,
                  "readersHearWhereTheGameStandsThenTheBalanceStakesAndSlotsOncePerEvent") {
    int step = 0;
    std::vector<std::vector<ui::Text>> heard;
    page.player = [&](RecordingPage &p) -> Event {
        heard.push_back(p.announcements);
        p.announcements.clear();
        ++step;
        if (step == 1)
            return p.click("Command2");
        if (step == 2)
            return p.click("Command9");
        if (step == 3)
            return p.click("Command7");
        return carryRace(p).value_or(p.menu("Mnuquit"));
    };
    playForm(5);
    REQUIRE(heard.size() > 4);
    CHECK(heard[0] == std::vector<ui::Text>{u"のこり 30 point、第 1 れーす"});
    CHECK(heard[1] == std::vector<ui::Text>{u"2番の賭け 1、のこり 29 point"});
    CHECK(heard[2] == std::vector<ui::Text>{u"のこり 30 point、2番の賭け 0"});
    // Each slot once, in order, and nothing for the forecast or the runners.
    std::vector<ui::Text> slots;
    for (std::size_t i = 3; i < heard.size(); ++i) {
        for (const ui::Text &said : heard[i])
            slots.push_back(said);
    }
    REQUIRE(slots.size() == 6);
    for (int p = 0; p < 6; ++p)
        CHECK(slots[p].substr(0, 3) == ui::fromAscii(std::to_string(p + 1)) + u"着 ");
}

TEST_CASE_FIXTURE(Fixture, "aSchemeChangeRedrawsTheTextTheReadabilityRulePicks") {
    int step = 0;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    const char *const watched[] = {"Label53", "Label46", "Label41", "Label52", "Label47"};
    page.player = [&](RecordingPage &p) -> Event {
        ++step;
        if (step == 1) {
            for (const char *name : watched)
                before[name] = p.element(name).text;
            // The browser turns dark: white text on mid grey buttons.
            p.scheme[ui::SystemColor::ButtonFace] = {107, 107, 107};
            p.scheme[ui::SystemColor::ButtonText] = ui::white;
            p.scheme[ui::SystemColor::WindowText] = ui::white;
            return {EventKind::SchemeChanged, 0};
        }
        for (const char *name : watched)
            after[name] = p.element(name).text;
        return p.menu("Mnuquit");
    };
    playForm(9);
    // Scheme text on a fixed ground keeps the standard scheme's black where white would fade.
    CHECK(before["Label53"] == "ButtonText");
    CHECK(after["Label53"] == "#000000");
    CHECK(before["Label46"] == "ButtonText");
    CHECK(after["Label46"] == "#000000");
    // Button text on the button face, the scheme's own pair, is the browser's to resolve.
    CHECK(after["Label41"] == "ButtonText");
    // The place captions' button text on the white window is no pair: it keeps to black.
    CHECK(before["Label52"] == "ButtonText");
    CHECK(after["Label52"] == "#000000");
    // Fixed white on black stays.
    CHECK(after["Label47"] == "#ffffff");
}

TEST_CASE_FIXTURE(Fixture, "theVersionDialogComesAndGoesWithItsEvents") {
    int step = 0;
    int firstDialog = 0;
    int oldOk = 0;
    page.player = [&](RecordingPage &p) -> Event {
        ++step;
        switch (step) {
        case 1:
            return p.menu("Mnuversion");
        case 2: {
            firstDialog = p.windowId("frmAbout");
            REQUIRE(firstDialog != 0);
            const auto &dialog = p.windows.at(firstDialog);
            CHECK(dialog.style == ui::Window::Style::FixedDialog);
            CHECK(dialog.caption == u"ぽてとこのﾊﾞｰｼﾞｮﾝ情報");
            CHECK(p.element("lblVersion", "frmAbout").caption == u"ﾊﾞｰｼﾞｮﾝ 1.0.2");
            CHECK(p.element("lblTitle", "frmAbout").caption == u"ぽてとこ");
            CHECK(p.element("cmdOK", "frmAbout").isDefault);
            CHECK(p.element("cmdOK", "frmAbout").isCancel);
            CHECK(p.focused == p.idOf("cmdOK", "frmAbout"));
            oldOk = p.idOf("cmdOK", "frmAbout");
            // Its close box.
            return {EventKind::CloseWindow, firstDialog};
        }
        case 3:
            CHECK(p.windowId("frmAbout") == 0);
            // A click that was on its way to the closed dialog.
            return {EventKind::Click, oldOk};
        case 4:
            return p.menu("Mnuversion");
        case 5:
            CHECK(p.windowId("frmAbout") != 0);
            CHECK(p.windowId("frmAbout") != firstDialog);
            // Asked for again while open: the same dialog, brought to the front.
            return p.menu("Mnuversion");
        case 6: {
            int dialogs = 0;
            for (const auto &[id, w] : p.windows)
                dialogs += w.name == "frmAbout";
            CHECK(dialogs == 1);
            CHECK(p.raised == std::vector<int>{p.windowId("frmAbout")});
            return p.click("cmdOK", "frmAbout");
        }
        default:
            CHECK(p.windowId("frmAbout") == 0);
            return p.menu("Mnuquit");
        }
    };
    playForm(2);
    CHECK(step == 7);
}

// The page moves the focus by what the program sends: where Tab and Shift+Tab go from each
// control, "" where the main window lets the browser go on past its ends. A stake enables
// Command9 and disables the other stake buttons, a start disables every stake button; the
// dialog comes round at both ends.
TEST_CASE_FIXTURE(Fixture, "tabStepsFollowWhatCanTakeTheFocus") {
    struct Step {
        const char *window;
        const char *from;
        const char *next;
        const char *previous;
    };
    const auto nameOf = [](const RecordingPage &p, int id) {
        return id ? p.elements.at(id).name : std::string();
    };
    const auto check = [&](const RecordingPage &p, const std::vector<Step> &steps) {
        for (const Step &step : steps) {
            const std::string from = step.from;
            CAPTURE(from);
            const int window = p.windowId(step.window);
            REQUIRE(window != 0);
            const auto &sent = p.windows.at(window).tabSteps.at(p.idOf(step.from, step.window));
            CHECK(nameOf(p, sent.next) == step.next);
            CHECK(nameOf(p, sent.previous) == step.previous);
        }
    };
    int step = 0;
    page.player = [&](RecordingPage &p) -> Event {
        switch (++step) {
        case 1:
            check(p, {{"Form1", "Picture13", "Picture14", ""},
                      {"Form1", "Picture18", "Command1", "Picture17"},
                      {"Form1", "Command6", "Command7", "Command5"},
                      {"Form1", "Command7", "", "Command6"},
                      {"Form1", "Command8", "", "Command7"},
                      {"Form1", "Command9", "", "Command7"}});
            return p.click("Command1");
        case 2:
            check(p, {{"Form1", "Command7", "Command9", "Command1"},
                      {"Form1", "Command9", "", "Command7"},
                      {"Form1", "Command2", "Command7", "Command1"}});
            return p.click("Command7");
        case 3:
            check(p, {{"Form1", "Picture18", "", "Picture17"},
                      {"Form1", "Command1", "", "Picture18"},
                      {"Form1", "Command9", "", "Picture18"}});
            return p.menu("Mnuversion");
        case 4:
            check(p, {{"frmAbout", "cmdOK", "picIcon", "picIcon"},
                      {"frmAbout", "picIcon", "cmdOK", "cmdOK"}});
            return p.menu("Mnuquit");
        default:
            FAIL("the game should have ended");
            return p.menu("Mnuquit");
        }
    };
    playForm(3);
    CHECK(step == 4);
}
