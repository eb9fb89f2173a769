#pragma once

#include "main_window_design.h"

namespace rules {
class RandomSource;
}

// The main window's code-behind: what the buttons and the race timers do. The game's state is
// what the window shows, and every rule reads it back from there.
class MainWindow final : public ui::MainWindowDesign {
public:
    MainWindow(ui::Desktop &desktop, rules::RandomSource &random);

protected:
    void stakeClicked(int k) override;
    void startClicked() override;
    void nextRaceClicked() override;
    void redoClicked() override;
    void gateTicked() override;
    void runTicked() override;
    void closing() override;

private:
    void startGame();
    void forecastDraw();
    void settleRace();

    rules::RandomSource &m_random;
};
