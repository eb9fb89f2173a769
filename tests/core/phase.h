#pragma once

#include "form1_design.h"

#include <algorithm>
#include <string>

// The phase of a race is nothing but which buttons and timers are enabled.
enum class Phase { Ready, HorseChosen, Gate, Running, Finished, None };

// Command1..Command9, a slash, then Timer1..Timer3, each as 0 or 1: "111111100/000" is Ready.
inline std::string enabledFlags(const ui::Form1Design &form) {
    std::string flags;
    for (const ui::CommandButton *button :
         {form.Command1, form.Command2, form.Command3, form.Command4, form.Command5, form.Command6,
          form.Command7, form.Command8, form.Command9})
        flags += button->enabled() ? '1' : '0';
    flags += '/';
    for (const ui::Timer *timer : {form.Timer1, form.Timer2, form.Timer3})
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

inline Phase phaseOf(const ui::Form1Design &form) {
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
