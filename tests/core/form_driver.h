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
