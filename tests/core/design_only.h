#pragma once

#include "main_window_design.h"

// The main window as designed, before any handler has run: no button or timer does anything.
class DesignOnly final : public ui::MainWindowDesign {
public:
    using MainWindowDesign::MainWindowDesign;

protected:
    void stakeClicked(int) override {}
    void startClicked() override {}
    void nextRaceClicked() override {}
    void redoClicked() override {}
    void gateTicked() override {}
    void runTicked() override {}
};
