#pragma once

#include "main_window_design.h"
#include "rules/state.h"
#include "rules/steps.h"

#include <deque>
#include <vector>

namespace rules {
class RandomSource;
}

// The presenter: each handler applies a step of the rules to the game's state, draws what the
// step changed into the window's controls and shows the boxes it tells of, one at a time. No
// rule reads a control back, and no handler waits for a box.
class MainWindow final : public ui::MainWindowDesign {
public:
    // A new game: the balance and the first forecast shown.
    MainWindow(ui::Desktop &desktop, rules::RandomSource &random);
    // The game where `state` stands, every control drawn from it.
    MainWindow(ui::Desktop &desktop, rules::RandomSource &random, const rules::State &state);

    const rules::State &state() const { return m_state; }

protected:
    void stakeClicked(int k) override;
    void startClicked() override;
    void nextRaceClicked() override;
    void redoClicked() override;
    void gateTicked() override;
    void runTicked() override;
    void closing() override;

private:
    void apply(const rules::Outcome &outcome);
    void tell(const std::vector<rules::Message> &messages);
    void showNextBox();
    ui::Text text(rules::Message message) const;

    void draw(const rules::Changes &changes);
    void drawBalance();
    void drawStake();
    void drawForecast();
    void drawPhase();
    void drawGate();
    void drawRunner(int k);
    void drawBoard();
    void drawPlace(int place);
    void drawNewRace();
    bool gateOpen() const;

    rules::RandomSource &m_random;
    rules::State m_state;
    // The boxes of the last step still to be shown.
    std::deque<rules::Message> m_untold;
};
