#pragma once

#include "main_window_design.h"

#include <algorithm>
#include <string>

// The phase of a race is nothing but which buttons and timers are enabled.
enum class Phase { Ready, HorseChosen, Gate, Running, Finished, None };

// The stake buttons 1..6, start, next race and redo, a slash, then the gate, run and gallop
// timers, each as 0 or 1: "111111100/000" is Ready.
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

// The phase those flags make, from whatever reads them: the model or a front end's widgets.
inline Phase phaseOfFlags(const std::string &flags) {
    if (flags == "111111100/000")
        return Phase::Ready;
    if (std::count(flags.begin(), flags.begin() + 6, '1') == 1 && flags.substr(6) == "101/000")
        return Phase::HorseChosen;
    if (flags == "000000000/100")
        return Phase::Gate;
    if (flags == "000000000/011")
        return Phase::Running;
    if (flags == "000000010/000")
        return Phase::Finished;
    return Phase::None;
}

inline Phase phaseOf(const ui::MainWindowDesign &form) {
    return phaseOfFlags(enabledFlags(form));
}

inline const char *phaseName(Phase phase) {
    switch (phase) {
    case Phase::Ready:
        return "Ready";
    case Phase::HorseChosen:
        return "Horse chosen";
    case Phase::Gate:
        return "Gate";
    case Phase::Running:
        return "Running";
    case Phase::Finished:
        return "Finished";
    case Phase::None:
        break;
    }
    return "no phase";
}
