#pragma once

#include "controls.h"

#include <QTest>

// Input as the player and the desktop deliver it: real mouse clicks, which a disabled button
// ignores, and the ticks of running timers only.
inline void click(QWidget *button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

inline bool tickIfEnabled(ui::Timer *timer) {
    if (!timer->enabled())
        return false;
    emit timer->tick();
    return true;
}
