#pragma once

#include "controls.h"
#include "form1_design.h"
#include "frm_about.h"

#include <QApplication>
#include <QMenuBar>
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

// A click as the window system delivers it, to the window at the target's place, where a modal
// dialog blocks it; QTest's clicks on a widget go to the widget directly.
inline void clickInWindow(QWidget *target, QPoint at) {
    QWidget *window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, at));
}

inline void clickInWindow(QWidget *target) {
    clickInWindow(target, target->rect().center());
}

// The menu entries are commands on the bar itself: a click on one runs its handler.
inline void clickMenu(QMainWindow &form, QAction *entry) {
    QMenuBar *bar = form.menuBar();
    clickInWindow(bar, bar->actionGeometry(entry).center());
}

// The six stake cells, separated by spaces.
inline QString stakesOf(const ui::Form1Design &form) {
    QStringList cells;
    for (int k = 1; k <= 6; ++k)
        cells << form.horse(k).stakeCell->caption();
    return cells.join(QLatin1Char(' '));
}

// The finishing board, 1st to 6th, "-" for an empty slot.
inline QString boardOf(const ui::Form1Design &form) {
    QString digits;
    for (const ui::Label *slot : form.finishingSlots())
        digits += slot->caption().isEmpty() ? QStringLiteral("-") : slot->caption();
    return digits;
}

// Every version dialog that exists, shown or closed and not yet deleted.
inline QList<ui::frmAbout *> aboutDialogs() {
    QList<ui::frmAbout *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ui::frmAbout *>(window))
            found << dialog;
    }
    return found;
}

inline ui::frmAbout *shownAbout() {
    for (ui::frmAbout *dialog : aboutDialogs()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
