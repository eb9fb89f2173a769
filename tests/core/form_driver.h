#pragma once

#include "main_window_design.h"
#include "text.h"

#include <string>

// Ticks as the desktop delivers them: only a running timer ticks.
inline bool tickIfEnabled(ui::Timer *timer) {
    if (!timer->enabled())
        return false;
    timer->tick();
    return true;
}

// The stake buttons 1..6, start, next race and redo, a slash, then the gate, run and gallop
// timers, each as 0 or 1, as the window shows them: "111111100/000" while betting opens.
inline std::string enabledFlags(const ui::MainWindowDesign &form) {
    std::string flags;
    for (const ui::CommandButton *button :
         {form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
          form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
          form.startButton, form.nextRaceButton, form.redoButton})
        flags += button->enabled() ? '1' : '0';
    flags += '/';
    for (const ui::Timer *timer : {form.gateTimer, form.runTimer, form.gallopTimer})
        flags += timer->enabled() ? '1' : '0';
    return flags;
}

// The six stake cells, separated by spaces.
inline std::string stakesOf(const ui::MainWindowDesign &form) {
    std::string cells;
    for (int k = 1; k <= 6; ++k)
        cells += (k > 1 ? " " : "") + ui::toUtf8(form.horse(k).stakeCell->caption());
    return cells;
}

// The finishing board, 1st to 6th, "-" for an empty slot.
inline std::string boardOf(const ui::MainWindowDesign &form) {
    std::string digits;
    for (const ui::Label *slot : form.finishingSlots())
        digits += slot->caption().empty() ? std::string("-") : ui::toUtf8(slot->caption());
    return digits;
}

inline ui::Text numberCaption(double value) {
    return ui::fromAscii(std::to_string(static_cast<long long>(value)));
}
