#include "doctest_text.h"
#include "form_driver.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"
#include "rules/steps.h"

#include <doctest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Messages = std::vector<ui::Text>;

const ui::Text allHome = u"はい　全馬ごーるいたしました";
const ui::Text win = u"おめでとーございますっ！";
const ui::Text miss = u"はずれー(T_T)";
const ui::Text allOver = u"全レースしゅーりょーしましたっ\rおつかれさまでしたー";
const ui::Text goodbye = u"またあそんでねっ。　ばいばーい。";

ui::Text finalScore(const ui::Text &points) {
    return u"さいしゅうけっか　" + points + u"ぽいんとでした。";
}

// Which of the stake buttons 1..6, start, next race and redo are enabled, as 0 and 1.
std::string enabledButtons(const MainWindow &form) {
    return enabledFlags(form).substr(0, 9);
}

// The gate, run and gallop timers, as a string of 0 and 1.
std::string timersOn(const MainWindow &form) {
    return enabledFlags(form).substr(10);
}

// A race started through the rules, its gate open.
rules::State raceUnderWay(rules::State state, rules::RandomSource &random) {
    rules::start(state);
    rules::openGate(state, random);
    return state;
}

// Start button, then the gate's one tick.
void startRace(MainWindow &form) {
    form.startButton->click();
    REQUIRE(tickIfEnabled(form.gateTimer));
}

// Running ticks as the desktop delivers them, a gallop tick for every twenty, until the race
// is over, then OK on each of its boxes. Returns the number of running ticks.
int runToSettlement(RecordingDesktop &desktop, MainWindow &form,
                    int *ticksToFirstFinish = nullptr) {
    int ticks = 0;
    while (tickIfEnabled(form.runTimer)) {
        ++ticks;
        if (ticksToFirstFinish && *ticksToFirstFinish == 0 &&
            !form.finishingSlots().front()->caption().empty())
            *ticksToFirstFinish = ticks;
        if (ticks % 20 == 0)
            tickIfEnabled(form.gallopTimer);
        if (ticks > 100000)
            break;
    }
    desktop.answerAll();
    return ticks;
}

std::size_t countOf(const Messages &messages, const ui::Text &text) {
    return static_cast<std::size_t>(std::count(messages.begin(), messages.end(), text));
}

// The game's generator, until the test queues the numbers the next draws must give.
class SteeredSource final : public rules::RandomSource {
public:
    explicit SteeredSource(std::uint32_t seed)
        : m_free(seed) {}
    float nextUnit() override {
        if (m_queue.empty())
            return m_free.nextUnit();
        const float next = m_queue.front();
        m_queue.erase(m_queue.begin());
        return next;
    }
    void queue(std::initializer_list<float> values) { m_queue.insert(m_queue.end(), values); }

private:
    rules::Mt19937Source m_free;
    std::vector<float> m_queue;
};

struct RaceFixture {
    RecordingDesktop m_desktop;
    ui::Color buttonText = ui::SystemColor::ButtonText;
    ui::Color windowText = ui::SystemColor::WindowText;
};

} // namespace

TEST_CASE_FIXTURE(RaceFixture, "stakes") {
    struct Row {
        const char *name;
        double points;
        std::string clicks;
        const char16_t *balance;
        const char *stakes;
        const char *buttons;
        int beeps;
    };
    // Clicks: a digit is a stake button, "r" the redo button.
    const Row rows[] = {
        {"five on 3", 30, "33333", u"25", "0 0 5 0 0 0", "001000101", 0},
        {"redo", 30, "33333r", u"30", "0 0 0 0 0 0", "111111100", 0},
        {"no points left", 0, "6", u"0", "0 0 0 0 0 0", "000001101", 1},
        {"31 clicks from 30", 30, std::string(31, '1'), u"0", "30 0 0 0 0 0", "100000101", 1},
        {"locked buttons ignore clicks", 30, "2415", u"29", "0 1 0 0 0 0", "010000101", 0},
        {"redo then another horse", 30, "22r55", u"28", "0 0 0 0 2 0", "000010101", 0},
        {"redo of a refused stake", 0, "4r", u"0", "0 0 0 0 0 0", "111111100", 1},
    };
    for (const Row &row : rows) {
        SUBCASE(row.name) {
            rules::Mt19937Source random(11);
            rules::State state = rules::newGame(random);
            state.balance = row.points;
            MainWindow form(m_desktop, random, state);
            m_desktop.show(form);
            for (const char c : row.clicks)
                (c == 'r' ? form.redoButton : form.horse(c - '0').stakeButton)->click();

            CHECK(form.balance->caption() == ui::Text(row.balance));
            CHECK(stakesOf(form) == row.stakes);
            CHECK(enabledButtons(form) == row.buttons);
            CHECK(m_desktop.beeps == row.beeps);
            CHECK(timersOn(form) == "000");
        }
    }
}

TEST_CASE_FIXTURE(RaceFixture, "raceRunsToOneSettlementWithSixHorsesInTheirColours") {
    rules::Mt19937Source random(2024);
    MainWindow form(m_desktop, random);
    m_desktop.show(form);

    form.startButton->click();
    CHECK(enabledButtons(form) == "000000000");
    CHECK(timersOn(form) == "100");
    CHECK(form.gateLine->color() == windowText);

    REQUIRE(tickIfEnabled(form.gateTimer));
    CHECK(timersOn(form) == "011");
    CHECK(form.gateLine->color() == ui::Rgb{0, 128, 0});
    for (const ui::Line *door : {form.gateDoors[0], form.gateDoors[1], form.gateDoors[2],
                                 form.gateDoors[3], form.gateDoors[4]})
        CHECK(door->color() == ui::black);
    for (int k = 1; k <= 6; ++k) {
        const float left = form.horse(k).runner->left();
        CAPTURE(left);
        CHECK((left == 600.0f || left == 840.0f || left == 1080.0f));
    }

    // A horse keeps the place it was given, however often it is drawn afterwards.
    std::string placed;
    int ticks = 0;
    while (tickIfEnabled(form.runTimer)) {
        const std::string now = boardOf(form);
        REQUIRE(now.substr(0, placed.size()) == placed);
        placed = now;
        placed.erase(std::remove(placed.begin(), placed.end(), '-'), placed.end());
        REQUIRE(++ticks < 10000);
    }
    m_desktop.answerAll();
    CHECK(m_desktop.messages == Messages{allHome});
    CHECK(placed.size() == 6);
    for (char k = '1'; k <= '6'; ++k)
        CHECK(std::count(placed.begin(), placed.end(), k) == 1);
    for (const ui::Label *slot : form.finishingSlots()) {
        const int k = slot->caption().at(0) - u'0';
        CAPTURE(k);
        CHECK(slot->backColor() == form.horse(k).bracket);
        CHECK(slot->foreColor() == (k == 2 ? ui::Color(ui::white) : buttonText));
        CHECK(form.horse(k).runner->left() > 7200.0f);
    }
    CHECK(enabledButtons(form) == "000000010");
    CHECK(timersOn(form) == "000");
    CHECK(form.balance->caption() == u"30");
    CHECK(m_desktop.endRequests == 0);
}

// Horse 3 stands at odds 6; the first five places are set and horse 6, just short of the
// finish, completes the board on the first tick that draws it.
TEST_CASE_FIXTURE(RaceFixture, "settlement") {
    struct Row {
        const char *name;
        double points;
        std::string clicks;
        std::string firstFive;
        int race;
        Messages messages;
        const char16_t *balance;
    };
    const Row rows[] = {
        {"win", 30, "33333", "31245", 1, {allHome, win}, u"55"},
        {"miss", 30, "33333", "53124", 1, {allHome, miss}, u"25"},
        {"no stake", 30, "", "31245", 1, {allHome}, u"30"},
        {"refused stake counts as none", 0, "3", "31245", 1, {allHome}, u"0"},
        {"race 8 won",
         30,
         "33333",
         "31245",
         8,
         {allHome, win, allOver, finalScore(u"55"), goodbye},
         u"55"},
        {"race 8 with nothing left",
         0,
         "",
         "31245",
         8,
         {allHome, allOver, finalScore(u"0"), goodbye},
         u"0"},
    };
    for (const Row &row : rows) {
        SUBCASE(row.name) {
            rules::Mt19937Source random(5);
            rules::State state = rules::newGame(random);
            state.balance = row.points;
            state.odds[2] = 6;
            state.race = row.race;
            for (const char c : row.clicks)
                rules::stake(state, c - '0');
            state = raceUnderWay(state, random);
            for (int p = 0; p < 5; ++p)
                state.order[p] = row.firstFive[p] - '0';
            state.finished = 5;
            state.runners = {9000.0f, 9000.0f, 9000.0f, 9000.0f, 9000.0f, 7199.0f};
            MainWindow form(m_desktop, random, state);
            m_desktop.show(form);

            runToSettlement(m_desktop, form);
            CHECK(form.finishingSlots()[5]->caption() == u"6");
            CHECK(m_desktop.messages == row.messages);
            CHECK(form.balance->caption() == ui::Text(row.balance));
            CHECK(form.state().balance == std::stod(ui::toUtf8(row.balance)));
            const bool last = row.race == 8;
            CHECK(m_desktop.endRequests == (last ? 1 : 0));
            CHECK(enabledButtons(form) == (last ? "000000000" : "000000010"));
            CHECK(!form.runTimer->enabled());
            if (!last)
                CHECK(timersOn(form) == "000");
        }
    }
}

// The finish lies strictly beyond 7200 twips: a runner standing on the line has not finished.
TEST_CASE_FIXTURE(RaceFixture, "runnerOnTheLineHasNotFinished") {
    SteeredSource random(3);
    rules::State state = raceUnderWay(rules::newGame(random), random);
    state.odds[0] = 10;
    state.runners[0] = 7195.0f;
    MainWindow form(m_desktop, random, state);
    m_desktop.show(form);

    // Die 1 draws horse 1; a step roll of 1 at odds 10 makes 1 + 4 twips.
    random.queue({0.0f, 0.0f});
    REQUIRE(tickIfEnabled(form.runTimer));
    CHECK(form.horse(1).runner->left() == 7200.0f);
    CHECK(boardOf(form) == "------");

    random.queue({0.0f, 0.0f});
    REQUIRE(tickIfEnabled(form.runTimer));
    CHECK(form.horse(1).runner->left() == 7205.0f);
    CHECK(boardOf(form) == "1-----");
    CHECK(form.finishingSlots()[0]->backColor() == ui::white);
    CHECK(form.finishingSlots()[0]->foreColor() == buttonText);
}

// While a box is open the desktop goes on delivering the timers' ticks, and the game's handlers
// have all returned.
TEST_CASE_FIXTURE(RaceFixture, "ticksDuringTheMessagesMoveNothing") {
    rules::Mt19937Source random(99);
    MainWindow form(m_desktop, random);
    m_desktop.show(form);
    form.horse(1).stakeButton->click();
    startRace(form);

    std::string boardAtFirstMessage;
    std::array<float, 6> leftsAtFirstMessage{};
    int deliveredGallops = 0;
    while (tickIfEnabled(form.runTimer)) {
    }
    while (m_desktop.boxOpen()) {
        if (boardAtFirstMessage.empty()) {
            boardAtFirstMessage = boardOf(form);
            for (int k = 1; k <= 6; ++k)
                leftsAtFirstMessage[k - 1] = form.horse(k).runner->left();
        }
        for (int i = 0; i < 50; ++i) {
            tickIfEnabled(form.gateTimer);
            tickIfEnabled(form.runTimer);
            deliveredGallops += tickIfEnabled(form.gallopTimer);
        }
        form.nextRaceButton->click();
        m_desktop.answer();
    }

    CHECK(boardAtFirstMessage.find('-') == std::string::npos);
    CHECK(boardOf(form) == boardAtFirstMessage);
    for (int k = 1; k <= 6; ++k)
        CHECK(form.horse(k).runner->left() == leftsAtFirstMessage[k - 1]);
    CHECK(countOf(m_desktop.messages, allHome) == 1);
    CHECK(m_desktop.messages.size() == 2);
    const ui::Text expectedBalance =
        form.finishingSlots()[0]->caption() == u"1"
            ? numberCaption(29 + std::stoi(ui::toUtf8(form.horse(1).oddsCell->caption())))
            : ui::Text(u"29");
    CHECK(form.balance->caption() == expectedBalance);
    CHECK(deliveredGallops > 0);
    CHECK(form.raceNumber->caption() == u"1");
    CHECK(enabledButtons(form) == "000000010");
    CHECK(timersOn(form) == "000");
}

// The close box while a result box is open ends the game there: the box goes with the window
// unanswered, nothing is paid or told after it, and the program is not asked to end.
TEST_CASE_FIXTURE(RaceFixture, "closingTheWindowTakesAnOpenBoxWithIt") {
    for (const int answered : {0, 1}) {
        CAPTURE(answered);
        RecordingDesktop desktop;
        rules::Mt19937Source random(5);
        rules::State state = rules::newGame(random);
        for (int i = 0; i < 5; ++i)
            rules::stake(state, 3);
        state = raceUnderWay(state, random);
        state.order = {3, 1, 2, 4, 5, 0};
        state.finished = 5;
        state.runners = {9000.0f, 9000.0f, 9000.0f, 9000.0f, 9000.0f, 7199.0f};
        MainWindow form(desktop, random, state);
        desktop.show(form);
        while (tickIfEnabled(form.runTimer)) {
        }
        for (int i = 0; i < answered; ++i)
            REQUIRE(desktop.answer());
        REQUIRE(desktop.boxOpen());
        desktop.close(form);
        CHECK(!desktop.boxOpen());
        CHECK(!desktop.answer());
        const Messages result{allHome, win};
        CHECK(desktop.messages == Messages(result.begin(), result.begin() + answered + 1));
        CHECK(form.state().balance == 25);
        CHECK(form.balance->caption() == u"25");
        CHECK(desktop.endRequests == 0);
        CHECK(timersOn(form) == "000");
        CHECK(!form.nextRaceButton->enabled());
    }
}

TEST_CASE_FIXTURE(RaceFixture, "nextRaceResetsTheBoardAndKeepsTheBalance") {
    rules::Mt19937Source random(8);
    MainWindow form(m_desktop, random);
    m_desktop.show(form);
    form.horse(2).stakeButton->click();
    form.horse(2).stakeButton->click();
    startRace(form);
    runToSettlement(m_desktop, form);
    const ui::Text balance = form.balance->caption();
    std::vector<ui::Text> previousMarks;
    for (int k = 1; k <= 6; ++k)
        for (const ui::Label *cell : form.horse(k).markCells)
            previousMarks.push_back(cell->caption());

    form.nextRaceButton->click();
    CHECK(form.balance->caption() == balance);
    CHECK(form.raceNumber->caption() == u"2");
    CHECK(stakesOf(form) == "0 0 0 0 0 0");
    CHECK(enabledButtons(form) == "111111100");
    CHECK(timersOn(form) == "000");
    CHECK(form.gateLine->color() == ui::black);
    for (const ui::Line *door : {form.gateDoors[0], form.gateDoors[1], form.gateDoors[2],
                                 form.gateDoors[3], form.gateDoors[4]})
        CHECK(door->color() == ui::Rgb{0, 128, 0});
    for (const ui::Label *slot : form.finishingSlots()) {
        CHECK(slot->caption().empty());
        CHECK(slot->backColor() == ui::Rgb{192, 192, 192});
        CHECK(slot->foreColor() == ui::black);
    }
    std::vector<ui::Text> marks;
    int sum = 0;
    for (int t = 0; t < 4; ++t) {
        std::vector<ui::Text> column;
        for (int k = 1; k <= 6; ++k)
            column.push_back(form.horse(k).markCells[t]->caption());
        CHECK(countOf(column, u"◎") == 1);
        CHECK(countOf(column, u"○") == 1);
    }
    for (int k = 1; k <= 6; ++k) {
        CAPTURE(k);
        for (const ui::Label *cell : form.horse(k).markCells)
            marks.push_back(cell->caption());
        sum += std::stoi(ui::toUtf8(form.horse(k).oddsCell->caption()));
        CHECK(form.horse(k).runner->left() == 480.0f);
        // Where a front end draws it: the nearest whole pixel.
        CHECK(std::lround(form.horse(k).runner->left() / ui::twipsPerPixel) == 32);
        CHECK(form.horse(k).runner->picture() == form.horse(k).frameA->picture());
    }
    CHECK(sum == 48);
    CHECK(marks != previousMarks);
}

TEST_CASE_FIXTURE(RaceFixture, "raceEightIsTheLast") {
    rules::Mt19937Source random(12);
    rules::State state = rules::newGame(random);
    state.race = 7;
    MainWindow form(m_desktop, random, state);
    m_desktop.show(form);
    startRace(form);
    runToSettlement(m_desktop, form);
    CHECK(m_desktop.endRequests == 0);
    form.nextRaceButton->click();
    CHECK(form.raceNumber->caption() == u"8");
    startRace(form);
    runToSettlement(m_desktop, form);
    CHECK(m_desktop.messages == Messages{allHome, allHome, allOver, finalScore(u"30"), goodbye});
    CHECK(m_desktop.endRequests == 1);
    CHECK(!form.nextRaceButton->enabled());
}

TEST_CASE_FIXTURE(RaceFixture, "gallopSwapsFramesByIdentity") {
    rules::Mt19937Source random(21);
    MainWindow form(m_desktop, random);
    m_desktop.show(form);
    const auto showsFrame = [&](char frame) {
        for (int k = 1; k <= 6; ++k) {
            const ui::MainWindowDesign::Horse &horse = form.horse(k);
            const ui::Picture &expected =
                frame == 'A' ? horse.frameA->picture() : horse.frameB->picture();
            if (horse.runner->picture() != expected)
                return false;
        }
        return true;
    };

    // Race 1: the first tick turns the runners' own pictures into frame A itself.
    startRace(form);
    const float left = form.horse(1).runner->left();
    CHECK(!showsFrame('A'));
    REQUIRE(tickIfEnabled(form.gallopTimer));
    CHECK(showsFrame('A'));
    REQUIRE(tickIfEnabled(form.gallopTimer));
    CHECK(showsFrame('B'));
    REQUIRE(tickIfEnabled(form.gallopTimer));
    CHECK(showsFrame('A'));
    REQUIRE(tickIfEnabled(form.gallopTimer));
    CHECK(showsFrame('B'));
    CHECK(form.horse(1).runner->left() == left);

    runToSettlement(m_desktop, form);
    form.nextRaceButton->click();
    CHECK(showsFrame('A'));
    // Later races show frame B on the first tick.
    startRace(form);
    REQUIRE(tickIfEnabled(form.gallopTimer));
    CHECK(showsFrame('B'));
}

// Eight races through the window's handlers, backing the shortest odds with a third of the
// balance each time, checked against a balance kept here.
TEST_CASE_FIXTURE(RaceFixture, "wholeGameOfEightRaces") {
    rules::Mt19937Source random(777);
    MainWindow form(m_desktop, random);
    m_desktop.show(form);
    const auto oddsOf = [&](int k) {
        return std::stoi(ui::toUtf8(form.horse(k).oddsCell->caption()));
    };
    double expected = 30;
    Messages expectedMessages;
    for (int race = 1; race <= 8; ++race) {
        CAPTURE(race);
        CHECK(form.raceNumber->caption() == numberCaption(race));
        int favourite = 1;
        for (int k = 2; k <= 6; ++k)
            if (oddsOf(k) < oddsOf(favourite))
                favourite = k;
        const int stake = static_cast<int>(expected) / 3;
        for (int i = 0; i < stake; ++i)
            form.horse(favourite).stakeButton->click();
        expected -= stake;
        CHECK(form.balance->caption() == numberCaption(expected));

        startRace(form);
        runToSettlement(m_desktop, form);
        expectedMessages.push_back(allHome);
        if (stake > 0) {
            const bool won = form.finishingSlots()[0]->caption() == numberCaption(favourite);
            expectedMessages.push_back(won ? win : miss);
            if (won)
                expected += stake * oddsOf(favourite);
        }
        CHECK(form.balance->caption() == numberCaption(expected));
        CHECK(m_desktop.endRequests == (race == 8 ? 1 : 0));
        if (race < 8)
            form.nextRaceButton->click();
    }
    expectedMessages.push_back(allOver);
    expectedMessages.push_back(finalScore(numberCaption(expected)));
    expectedMessages.push_back(goodbye);
    CHECK(m_desktop.messages == expectedMessages);
    CHECK(form.state().balance == expected);
}

// The race's length in ticks is what sets its length in time.
TEST_CASE_FIXTURE(RaceFixture, "raceLengthsMatchTheRules") {
    rules::Mt19937Source random(31337);
    constexpr int games = 250;
    double firstFinish = 0;
    double lastFinish = 0;
    for (int game = 0; game < games; ++game) {
        MainWindow form(m_desktop, random);
        for (int race = 1; race <= 8; ++race) {
            startRace(form);
            int first = 0;
            lastFinish += runToSettlement(m_desktop, form, &first);
            firstFinish += first;
            if (race < 8)
                form.nextRaceButton->click();
        }
    }
    const int races = games * 8;
    firstFinish /= races;
    lastFinish /= races;
    MESSAGE("mean ticks over ", races, " races: first finish ", firstFinish, ", sixth ",
            lastFinish);
    CHECK(std::abs(firstFinish - 595) < 595 * 0.03);
    CHECK(std::abs(lastFinish - 790) < 790 * 0.03);
}
