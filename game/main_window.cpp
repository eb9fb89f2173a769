#include "main_window.h"

#include "desktop.h"
#include "language.h"
#include "player.h"
#include "rules/forecast.h"
#include "rules/number_text.h"
#include "rules/race.h"

#include <algorithm>

static_assert(MainWindow::horseCount == rules::horseCount);
static_assert(MainWindow::tipsterCount == rules::tipsterCount);

using player::points;
using rules::horseCount;

namespace {

ui::Text numberText(double value) {
    return ui::fromAscii(rules::numberText(value));
}

double readNumber(const ui::Label *field) {
    return rules::parseNumber(ui::toUtf8(field->caption()));
}

const ui::Text favouriteMark = u"◎";
const ui::Text secondMark = u"○";
const ui::Text zero = u"0";

} // namespace

MainWindow::MainWindow(ui::Desktop &desktop, rules::RandomSource &random)
    : MainWindowDesign(desktop)
    , m_random(random) {
    startGame();
}

void MainWindow::startGame() {
    points = rules::startingPoints;
    balance->setCaption(numberText(points));
    forecastDraw();
}

void MainWindow::forecastDraw() {
    const rules::MarkTable table = rules::drawForecast(m_random);
    for (int k = 1; k <= horseCount; ++k) {
        for (int t = 0; t < rules::tipsterCount; ++t) {
            const rules::Mark mark = table[t][k - 1];
            if (mark != rules::Mark::None)
                horse(k).markCells[t]->setCaption(mark == rules::Mark::Favourite ? favouriteMark
                                                                                 : secondMark);
        }
    }
    for (int k = 1; k <= horseCount; ++k) {
        std::array<rules::Mark, rules::tipsterCount> marks{};
        for (int t = 0; t < rules::tipsterCount; ++t) {
            const ui::Text &cell = horse(k).markCells[t]->caption();
            marks[t] = cell == favouriteMark ? rules::Mark::Favourite
                       : cell == secondMark  ? rules::Mark::Second
                                             : rules::Mark::None;
        }
        horse(k).oddsCell->setCaption(numberText(rules::oddsFromMarks(marks)));
    }
}

void MainWindow::stakeClicked(int k) {
    for (int other = 1; other <= horseCount; ++other) {
        if (other != k)
            horse(other).stakeButton->setEnabled(false);
    }
    if (points > 0) {
        ui::Label *stake = horse(k).stakeCell;
        stake->setCaption(numberText(readNumber(stake) + 1));
        points = points - 1;
        balance->setCaption(numberText(points));
    } else {
        desktop().beep();
    }
    redoButton->setEnabled(true);
}

void MainWindow::redoClicked() {
    for (int k = 1; k <= horseCount; ++k)
        points = points + readNumber(horse(k).stakeCell);
    balance->setCaption(numberText(points));
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeButton->setEnabled(true);
    redoButton->setEnabled(false);
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeCell->setCaption(zero);
}

void MainWindow::startClicked() {
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeButton->setEnabled(false);
    startButton->setEnabled(false);
    redoButton->setEnabled(false);
    gateTimer->setEnabled(true);
}

void MainWindow::gateTicked() {
    gateLine->setColor(ui::turfGreen);
    for (ui::Line *door : gateDoors)
        door->setColor(ui::black);
    for (int k = 1; k <= horseCount; ++k) {
        ui::PictureBox *runner = horse(k).runner;
        runner->setLeft(runner->left() + rules::startDash(rules::rollDie(m_random)));
    }
    gateTimer->setEnabled(false);
    runTimer->setEnabled(true);
    gallopTimer->setEnabled(true);
}

void MainWindow::runTicked() {
    const int k = rules::rollDie(m_random);
    const Horse &runner = horse(k);
    const int roll = rules::stepRollFromUnit(m_random.nextUnit());
    const double step = rules::stepLength(roll, readNumber(runner.oddsCell));
    runner.runner->setLeft(rules::advance(runner.runner->left(), step));

    const ui::Text digit = numberText(k);
    const auto &board = finishingSlots();
    const bool placed = std::any_of(board.begin(), board.end() - 1,
                                    [&](ui::Label *slot) { return slot->caption() == digit; });
    if (rules::hasFinished(runner.runner->left()) && !placed) {
        ui::Label *slot = *std::find_if(board.begin(), board.end(),
                                        [](ui::Label *s) { return s->caption().empty(); });
        slot->setBackColor(runner.bracket);
        if (k == 2)
            slot->setForeColor(ui::white);
        slot->setCaption(digit);
    }
    if (board.back()->caption().empty())
        return;
    settleRace();
}

void MainWindow::settleRace() {
    // The message boxes below run nested event loops that go on delivering ticks: no further
    // running step may move, place or pay once the sixth horse is home.
    runTimer->setEnabled(false);
    desktop().message(*this, ui::tr(u"はい　全馬ごーるいたしました"));

    const Horse &winner = horse(static_cast<int>(readNumber(finishingSlots().front())));
    bool anyStake = false;
    for (int k = 1; k <= horseCount; ++k)
        anyStake = anyStake || horse(k).stakeCell->caption() != zero;
    if (winner.stakeCell->caption() != zero) {
        desktop().message(*this, ui::tr(u"おめでとーございますっ！"));
        std::array<double, horseCount> odds{};
        std::array<double, horseCount> stakes{};
        for (int k = 1; k <= horseCount; ++k) {
            odds[k - 1] = readNumber(horse(k).oddsCell);
            stakes[k - 1] = readNumber(horse(k).stakeCell);
        }
        points = rules::payout(points, odds, stakes);
        balance->setCaption(numberText(points));
    } else if (anyStake) {
        desktop().message(*this, ui::tr(u"はずれー(T_T)"));
    }

    if (raceNumber->caption() == numberText(rules::raceCount)) {
        desktop().message(*this, ui::tr(u"全レースしゅーりょーしましたっ\rおつかれさまでしたー"));
        desktop().message(
            *this, ui::trFormat(u"さいしゅうけっか　%sぽいんとでした。", {numberText(points)}));
        desktop().message(*this, ui::tr(u"またあそんでねっ。　ばいばーい。"));
        desktop().endProgram();
        return;
    }
    nextRaceButton->setEnabled(true);
    gallopTimer->setEnabled(false);
}

void MainWindow::nextRaceClicked() {
    gateLine->setColor(ui::black);
    for (ui::Line *door : gateDoors)
        door->setColor(ui::turfGreen);
    for (int k = 1; k <= horseCount; ++k) {
        for (ui::Label *cell : horse(k).markCells)
            cell->setCaption({});
    }
    forecastDraw();
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeButton->setEnabled(true);
    startButton->setEnabled(true);
    nextRaceButton->setEnabled(false);
    redoButton->setEnabled(false);
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeCell->setCaption(zero);
    for (ui::Label *slot : finishingSlots()) {
        slot->setCaption({});
        slot->setBackColor(ui::slotGrey);
        slot->setForeColor(ui::black);
    }
    raceNumber->setCaption(numberText(readNumber(raceNumber) + 1));
    for (int k = 1; k <= horseCount; ++k)
        horse(k).runner->setPicture(horse(k).frameA->picture());
    for (int k = 1; k <= horseCount; ++k)
        horse(k).runner->setLeft(rules::startLeft);
}

// Closing the window ends the game. The version dialog may keep the program running, and a race
// must not go on behind the closed window, let alone settle in message boxes of its own.
void MainWindow::closing() {
    for (ui::Timer *timer : {gateTimer, runTimer, gallopTimer})
        timer->setEnabled(false);
}
