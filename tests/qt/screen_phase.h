#pragma once

#include "form1.h"
#include "qt_driver.h"
#include "phase.h"

// The flags as the screen shows them, the buttons' widgets and the timers' clocks, in the order
// and form of the model's enabledFlags().
inline QString screenFlags(const Form1 &form) {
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

inline Phase screenPhase(const Form1 &form) {
    return phaseOfFlags(screenFlags(form).toStdString());
}
