#pragma once

#include "main_window.h"
#include "phase.h"
#include "qt_driver.h"

// The flags as the screen shows them, the buttons' widgets and the timers' clocks, in the order
// and form of the model's enabledFlags().
inline QString screenFlags(const MainWindow &form) {
    QString flags;
    for (const ui::CommandButton *button :
         {form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
          form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
          form.startButton, form.nextRaceButton, form.redoButton})
        flags += viewOf(button)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    flags += QLatin1Char('/');
    for (const ui::Timer *timer : {form.gateTimer, form.runTimer, form.gallopTimer})
        flags += clockOf(timer)->isActive() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

inline Phase screenPhase(const MainWindow &form) {
    return phaseOfFlags(screenFlags(form).toStdString());
}
