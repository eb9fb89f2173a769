#pragma once

#include "form1.h"
#include "form_driver.h"

// The phase of a race is nothing but which buttons and clocks are enabled on the screen.
enum class Phase { Ready, HorseChosen, Gate, Running, Finished, None };

// Command1..Command9, a slash, then Timer1..Timer3, each as 0 or 1: "111111100/000" is Ready.
inline QString enabledFlags(const Form1 &form) {
    QString flags;
    for (const ui::CommandButton *button :
         {form.Command1, form.Command2, form.Command3, form.Command4, form.Command5, form.Command6,
          form.Command7, form.Command8, form.Command9})
        flags += viewOf(button)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    flags += QLatin1Char('/');
    for (const ui::Timer *timer : {form.Timer1, form.Timer2, form.Timer3})
        flags += clockOf(timer)->isActive() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

inline Phase phaseOf(const Form1 &form) {
    const QString flags = enabledFlags(form);
    if (flags == QLatin1String("111111100/000"))
        return Phase::Ready;
    if (flags.left(6).count(QLatin1Char('1')) == 1 && flags.mid(6) == QLatin1String("101/000"))
        return Phase::HorseChosen;
    if (flags == QLatin1String("000000000/100"))
        return Phase::Gate;
    if (flags == QLatin1String("000000000/011"))
        return Phase::Running;
    if (flags == QLatin1String("000000010/000"))
        return Phase::Finished;
    return Phase::None;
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
