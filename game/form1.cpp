/*
 * Runs a six-horse betting race as a chain of clicks and timer ticks. Stakes are placed through
 * stakeOn, Command7_Click closes betting and starts Timer1, whose tick starts Timer2, and each
 * Timer2 tick moves one horse until the last finishing slot fills and settleRace pays out.
 * Command8_Click then resets the board for another race. Stakes, odds, marks, finishing order and
 * race number are kept in control captions and read back from there, so changing a caption changes
 * the game; the balance is Points, from Module1.
 */
#include "form1.h"

#include "desktop.h"
#include "module1.h"
#include "rules/forecast.h"
#include "rules/number_text.h"
#include "rules/race.h"

#include <algorithm>

using Module1::Points;

namespace {

ui::Text numberText(double value) {
    return ui::fromAscii(rules::numberText(value));
}

double readNumber(const ui::Label *field) {
    return rules::parseNumber(ui::toUtf8(field->caption()));
}

const ui::Text favouriteMark = u"◎";
const ui::Text secondMark = u"○";
// Stake cells are compared with this as text, not as numbers, so a cleared stake has to be written
// exactly this way.
const ui::Text zero = u"0";

} // namespace

Form1::Form1(ui::Desktop &desktop, rules::RandomSource &random)
    : Form1Design(desktop)
    , m_random(random) {
    // Has to follow the initialisation of m_random, because the opening forecast already draws
    // from it.
    Form_Load();
}

void Form1::Form_Load() {
    Points = 30;
    Label41->setCaption(numberText(Points));
    forecastDraw();
}

// Expects blank mark cells: a None mark writes nothing, so an old mark left in place would be read
// back below and counted in the odds.
void Form1::forecastDraw() {
    const rules::MarkTable table = rules::drawForecast(m_random);
    for (int k = 1; k <= 6; ++k) {
        for (int t = 0; t < rules::tipsterCount; ++t) {
            const rules::Mark mark = table[t][k - 1];
            if (mark != rules::Mark::None)
                horse(k).markCells[t]->setCaption(mark == rules::Mark::Favourite ? favouriteMark
                                                                                 : secondMark);
        }
    }
    for (int k = 1; k <= 6; ++k) {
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

// Moves one point per click from the balance to horse k: from 30 points, three clicks leave 27 and
// a stake of 3. The other horses are locked out until Command9_Click, so only one horse carries a
// stake at a time.
void Form1::stakeOn(int k) {
    for (int other = 1; other <= 6; ++other) {
        if (other != k)
            horse(other).stakeButton->setEnabled(false);
    }
    if (Points > 0) {
        ui::Label *stake = horse(k).stakeCell;
        stake->setCaption(numberText(readNumber(stake) + 1));
        Points = Points - 1;
        Label41->setCaption(numberText(Points));
    } else {
        desktop().beep();
    }
    // Enabled even after a beep, since the other stake buttons are locked by then and
    // Command9_Click is what unlocks them before a race.
    Command9->setEnabled(true);
}

// Refunds the stakes; they must be added up before the cells are zeroed.
void Form1::Command9_Click() {
    for (int k = 1; k <= 6; ++k)
        Points = Points + readNumber(horse(k).stakeCell);
    Label41->setCaption(numberText(Points));
    for (int k = 1; k <= 6; ++k)
        horse(k).stakeButton->setEnabled(true);
    Command9->setEnabled(false);
    for (int k = 1; k <= 6; ++k)
        horse(k).stakeCell->setCaption(zero);
}

void Form1::Command7_Click() {
    for (ui::CommandButton *button :
         {Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command9})
        button->setEnabled(false);
    Timer1->setEnabled(true);
}

void Form1::Timer1_Timer() {
    Line1->setColor(ui::turfGreen);
    for (ui::Line *door : {Line2, Line3, Line4, Line5, Line6})
        door->setColor(ui::black);
    for (int k = 1; k <= 6; ++k) {
        ui::PictureBox *runner = horse(k).runner;
        runner->setLeft(runner->left() + rules::startDash(rules::rollDie(m_random)));
    }
    // Timer1 fires once per race; a second tick would give every horse another start dash.
    Timer1->setEnabled(false);
    Timer2->setEnabled(true);
    Timer3->setEnabled(true);
}

// The horse is drawn first and its step second; swapping the draws would change the race a given
// random sequence produces. A horse already home can be drawn again and still moves, but takes no
// second slot.
void Form1::Timer2_Timer() {
    const int k = rules::rollDie(m_random);
    const Horse &runner = horse(k);
    const int roll = rules::stepRollFromUnit(m_random.nextUnit());
    const double step = rules::stepLength(roll, readNumber(runner.oddsCell));
    runner.runner->setLeft(rules::advance(runner.runner->left(), step));

    const ui::Text digit = numberText(k);
    const auto &board = finishingSlots();
    // The last slot can be left out, because filling it settles the race and stops this timer.
    const bool placed = std::any_of(board.begin(), board.end() - 1,
                                    [&](ui::Label *slot) { return slot->caption() == digit; });
    if (rules::hasFinished(runner.runner->left()) && !placed) {
        // The first blank slot is the next place, so captions must fill in board order.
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

void Form1::settleRace() {
    // The message boxes below run nested event loops that go on delivering ticks: no further
    // running step may move, place or pay once the sixth horse is home.
    Timer2->setEnabled(false);
    desktop().message(*this, u"はい　全馬ごーるいたしました");

    const Horse &winner = horse(static_cast<int>(readNumber(Label53)));
    bool anyStake = false;
    for (int k = 1; k <= 6; ++k)
        anyStake = anyStake || horse(k).stakeCell->caption() != zero;
    if (winner.stakeCell->caption() != zero) {
        desktop().message(*this, u"おめでとーございますっ！");
        std::array<double, 6> odds{};
        std::array<double, 6> stakes{};
        for (int k = 1; k <= 6; ++k) {
            odds[k - 1] = readNumber(horse(k).oddsCell);
            stakes[k - 1] = readNumber(horse(k).stakeCell);
        }
        // The winner is not passed to payout; this relies on stakeOn having let only one horse,
        // here the winner, hold a stake. A losing stake needs no deduction, as it left Points when
        // it was placed.
        Points = rules::payout(Points, odds, stakes);
        Label41->setCaption(numberText(Points));
    } else if (anyStake) {
        desktop().message(*this, u"はずれー(T_T)");
    }

    if (Label44->caption() == u"8") {
        desktop().message(*this, u"全レースしゅーりょーしましたっ\rおつかれさまでしたー");
        desktop().message(*this, u"さいしゅうけっか　" + numberText(Points) + u"ぽいんとでした。");
        desktop().message(*this, u"またあそんでねっ。　ばいばーい。");
        desktop().endProgram();
        // Leaves Command8 disabled, so no ninth race can follow even if endProgram returns.
        return;
    }
    Command8->setEnabled(true);
    Timer3->setEnabled(false);
}

void Form1::Command8_Click() {
    Line1->setColor(ui::black);
    for (ui::Line *door : {Line2, Line3, Line4, Line5, Line6})
        door->setColor(ui::turfGreen);
    for (int k = 1; k <= 6; ++k) {
        // Must come before forecastDraw, which does not erase old marks.
        for (ui::Label *cell : horse(k).markCells)
            cell->setCaption({});
    }
    forecastDraw();
    for (ui::CommandButton *button :
         {Command1, Command2, Command3, Command4, Command5, Command6, Command7})
        button->setEnabled(true);
    Command8->setEnabled(false);
    Command9->setEnabled(false);
    // Zeroed without a refund, unlike Command9_Click, because settleRace has already dealt with
    // these stakes.
    for (int k = 1; k <= 6; ++k)
        horse(k).stakeCell->setCaption(zero);
    for (ui::Label *slot : finishingSlots()) {
        // Timer2_Timer takes a blank caption to mean a free place, so the next race depends on
        // this.
        slot->setCaption({});
        slot->setBackColor(ui::slotGrey);
        slot->setForeColor(ui::black);
    }
    Label44->setCaption(numberText(readNumber(Label44) + 1));
    for (int k = 1; k <= 6; ++k)
        horse(k).runner->setPicture(horse(k).frameA->picture());
    for (int k = 1; k <= 6; ++k)
        horse(k).runner->setLeft(rules::startLeft);
}

// Closing the window ends the game. The version dialog may keep the program running, and a race
// must not go on behind the closed window, let alone settle in message boxes of its own.
void Form1::Form_Unload() {
    // Timer1 is included because its tick would start the other two again.
    for (ui::Timer *timer : {Timer1, Timer2, Timer3})
        timer->setEnabled(false);
}
