#include "main_window.h"

#include "desktop.h"
#include "language.h"
#include "rules/number_text.h"

static_assert(MainWindow::horseCount == rules::horseCount);
static_assert(MainWindow::tipsterCount == rules::tipsterCount);

using rules::horseCount;
using rules::Phase;

namespace {

ui::Text numberText(double value) {
    return ui::fromAscii(rules::numberText(value));
}

const ui::Text favouriteMark = u"◎";
const ui::Text secondMark = u"○";

} // namespace

MainWindow::MainWindow(ui::Desktop &desktop, rules::RandomSource &random)
    : MainWindowDesign(desktop)
    , m_random(random)
    , m_state(rules::newGame(random)) {
    drawBalance();
    drawForecast();
}

MainWindow::MainWindow(ui::Desktop &desktop, rules::RandomSource &random, const rules::State &state)
    : MainWindowDesign(desktop)
    , m_random(random)
    , m_state(state) {
    // Drawn onto the window as designed: a closed gate, an empty board, the runners in their
    // own first pictures.
    drawBalance();
    drawStake();
    drawForecast();
    drawPhase();
    if (gateOpen())
        drawGate();
    for (int k = 1; k <= horseCount; ++k)
        drawRunner(k);
    for (int place = 1; place <= m_state.finished; ++place)
        drawPlace(place);
    raceNumber->setCaption(numberText(m_state.race));
}

void MainWindow::stakeClicked(int k) {
    apply(rules::stake(m_state, k));
}

void MainWindow::redoClicked() {
    apply(rules::redo(m_state));
}

void MainWindow::startClicked() {
    apply(rules::start(m_state));
}

void MainWindow::gateTicked() {
    apply(rules::openGate(m_state, m_random));
}

void MainWindow::runTicked() {
    apply(rules::run(m_state, m_random));
}

void MainWindow::nextRaceClicked() {
    apply(rules::nextRace(m_state, m_random));
}

// Closing the window ends the game. The version dialog may keep the program running, and a race
// must not go on behind the closed window, let alone settle: a box still open goes with the
// window, unanswered.
void MainWindow::closing() {
    for (ui::Timer *timer : {gateTimer, runTimer, gallopTimer})
        timer->setEnabled(false);
}

void MainWindow::apply(const rules::Outcome &outcome) {
    draw(outcome.changed);
    if (outcome.beep)
        desktop().beep();
    if (!outcome.told.empty())
        tell(outcome.told);
}

void MainWindow::tell(const std::vector<rules::Message> &messages) {
    m_untold.assign(messages.begin(), messages.end());
    showNextBox();
}

// The boxes one at a time, each asked for once the one before has been answered. After the
// last, the race is settled, or, after the last race, the program ends.
void MainWindow::showNextBox() {
    if (!m_untold.empty()) {
        const rules::Message message = m_untold.front();
        m_untold.pop_front();
        desktop().message(*this, text(message), [this] { showNextBox(); });
    } else if (m_state.phase == Phase::Settling) {
        apply(rules::settle(m_state));
    } else if (m_state.phase == Phase::Over) {
        desktop().endProgram();
    }
}

ui::Text MainWindow::text(rules::Message message) const {
    switch (message) {
    case rules::Message::AllHome:
        return ui::tr(u"はい　全馬ごーるいたしました");
    case rules::Message::Win:
        return ui::tr(u"おめでとーございますっ！");
    case rules::Message::Miss:
        return ui::tr(u"はずれー(T_T)");
    case rules::Message::AllOver:
        return ui::tr(u"全レースしゅーりょーしましたっ\rおつかれさまでしたー");
    case rules::Message::FinalScore:
        return ui::trFormat(u"さいしゅうけっか　%sぽいんとでした。", {numberText(m_state.balance)});
    case rules::Message::Goodbye:
        break;
    }
    return ui::tr(u"またあそんでねっ。　ばいばーい。");
}

void MainWindow::draw(const rules::Changes &changes) {
    // A reader hears the stake and the balance in the order the points went: onto the stake, or
    // back to the balance.
    const bool ontoTheStake = m_state.stake.horse != 0;
    if (changes.stake && ontoTheStake)
        drawStake();
    if (changes.balance)
        drawBalance();
    if (changes.stake && !ontoTheStake)
        drawStake();
    if (changes.forecast)
        drawForecast();
    if (changes.phase)
        drawPhase();
    if (changes.gate)
        drawGate();
    if (changes.runners) {
        for (int k = 1; k <= horseCount; ++k)
            drawRunner(k);
    } else if (changes.moved != 0) {
        drawRunner(changes.moved);
    }
    if (changes.board)
        drawBoard();
    else if (changes.placed != 0)
        drawPlace(changes.placed);
    if (changes.race)
        drawNewRace();
}

void MainWindow::drawBalance() {
    balance->setCaption(numberText(m_state.balance));
}

void MainWindow::drawStake() {
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeCell->setCaption(
            numberText(m_state.stake.horse == k ? m_state.stake.amount : 0));
}

void MainWindow::drawForecast() {
    for (int k = 1; k <= horseCount; ++k) {
        for (int t = 0; t < rules::tipsterCount; ++t) {
            const rules::Mark mark = m_state.marks[t][k - 1];
            horse(k).markCells[t]->setCaption(mark == rules::Mark::Favourite ? favouriteMark
                                              : mark == rules::Mark::Second  ? secondMark
                                                                             : ui::Text());
        }
        horse(k).oddsCell->setCaption(numberText(m_state.odds[k - 1]));
    }
}

// Which buttons and timers are on is the phase as the player sees it.
void MainWindow::drawPhase() {
    const Phase phase = m_state.phase;
    const int chosen = m_state.stake.horse;
    for (int k = 1; k <= horseCount; ++k)
        horse(k).stakeButton->setEnabled(phase == Phase::Betting && (chosen == 0 || chosen == k));
    startButton->setEnabled(phase == Phase::Betting);
    redoButton->setEnabled(phase == Phase::Betting && chosen != 0);
    nextRaceButton->setEnabled(phase == Phase::Settling && m_state.settled);
    gateTimer->setEnabled(phase == Phase::AtTheGate);
    runTimer->setEnabled(phase == Phase::Running);
    // The horses gallop on while the result is told, and after the last race until the end.
    gallopTimer->setEnabled(phase == Phase::Running ||
                            (phase == Phase::Settling && !m_state.settled) || phase == Phase::Over);
}

void MainWindow::drawGate() {
    const bool open = gateOpen();
    gateLine->setColor(open ? ui::turfGreen : ui::black);
    for (ui::Line *door : gateDoors)
        door->setColor(open ? ui::black : ui::turfGreen);
}

bool MainWindow::gateOpen() const {
    return m_state.phase != Phase::Betting && m_state.phase != Phase::AtTheGate;
}

void MainWindow::drawRunner(int k) {
    horse(k).runner->setLeft(m_state.runners[k - 1]);
}

void MainWindow::drawBoard() {
    for (ui::Label *slot : finishingSlots()) {
        slot->setCaption({});
        slot->setBackColor(ui::slotGrey);
        slot->setForeColor(ui::black);
    }
    for (int place = 1; place <= m_state.finished; ++place)
        drawPlace(place);
}

// A place in the winner's bracket colour; on black, horse 2's number is white.
void MainWindow::drawPlace(int place) {
    const int k = m_state.order[place - 1];
    ui::Label *slot = finishingSlots()[place - 1];
    slot->setBackColor(horse(k).bracket);
    if (k == 2)
        slot->setForeColor(ui::white);
    slot->setCaption(numberText(k));
}

// A new race: its number, and every runner back in its first frame.
void MainWindow::drawNewRace() {
    raceNumber->setCaption(numberText(m_state.race));
    for (int k = 1; k <= horseCount; ++k)
        horse(k).runner->setPicture(horse(k).frameA->picture());
}
