#pragma once

#include "about_dialog.h"
#include "main_window_design.h"
#include "peers.h"
#include "qt_desktop.h"
#include "track_view.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <functional>

// The desktop's services with nothing shown: every message box is answered at once, and what
// the game asked for is remembered. The windows themselves stay real.
class RecordingServices final : public ui::qt::DesktopServices {
public:
    void message(QWidget *, const QString &text, std::function<void()> answered) override {
        messages << text;
        answered();
    }
    void beep() override { ++beeps; }
    void endProgram() override { ++endRequests; }

    QStringList messages;
    int beeps = 0;
    int endRequests = 0;
};

// The Qt front end over recorded services.
struct QtRecordingDesktop {
    RecordingServices services;
    ui::qt::QtDesktop desktop{services};
    operator ui::Desktop &() { return desktop; }
};

// The on-screen widget of a model control, or of a window, while it is shown.
template<typename View = QWidget> View *viewOf(const ui::Control *control) {
    return qobject_cast<View *>(ui::qt::QtDesktop::widgetOf(*control));
}

// The track a control is drawn on, or null for a control with a widget of its own.
inline ui::qt::TrackView *trackOf(const ui::Control *control) {
    return ui::qt::TrackView::drawing(*control);
}

// Where a control is on the screen, in its window's client area.
inline QRect placeOf(const ui::Control *control) {
    if (ui::qt::TrackView *track = trackOf(control))
        return track->placeOf(*control);
    return viewOf(control)->geometry();
}

// The control that has the keyboard focus, whether it has a widget of its own or not.
inline const ui::Control *focusedControl(const ui::Window &window) {
    QWidget *focus = QApplication::focusWidget();
    if (auto *track = qobject_cast<ui::qt::TrackView *>(focus))
        return track->focusedPicture();
    for (const ui::Control *control : window.tabOrder()) {
        if (focus && viewOf(control) == focus)
            return control;
    }
    return nullptr;
}

inline QWidget *windowOf(const ui::Window &window) {
    return ui::qt::QtDesktop::widgetOf(window);
}

inline QMainWindow *mainWindowOf(const ui::Window &window) {
    return qobject_cast<QMainWindow *>(windowOf(window));
}

// Shows the window and makes it the active one, with the keyboard focus, as the desktop does
// with a new window.
[[nodiscard]] inline bool showActive(QtRecordingDesktop &desktop, ui::Window &window) {
    desktop.desktop.show(window);
    QApplication::setActiveWindow(windowOf(window));
    return QTest::qWaitForWindowActive(windowOf(window));
}

// The clock that ticks a model timer.
inline ui::qt::TimerPeer *clockOf(const ui::Timer *timer) {
    return dynamic_cast<ui::qt::TimerPeer *>(timer->peer());
}

// Input as the player and the desktop deliver it: real mouse clicks, which a disabled button
// ignores, and the ticks of running clocks only.
inline void click(QWidget *button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void click(const ui::CommandButton *button) {
    click(viewOf(button));
}

// A tick of the timer's clock if it is running, as Qt delivers one; the model's own
// tickIfEnabled goes round the clock.
inline bool tickClock(const ui::Timer *timer) {
    ui::qt::TimerPeer *clock = clockOf(timer);
    if (!clock || !clock->isActive())
        return false;
    QMetaObject::invokeMethod(clock, "timeout");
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

inline void clickInWindow(const ui::CommandButton *button) {
    clickInWindow(viewOf(button));
}

inline QAction *actionOf(const ui::Window &form, const ui::MenuEntry *entry) {
    return mainWindowOf(form)->menuBar()->findChild<QAction *>(
        QString::fromStdString(entry->name()));
}

// The menu entries are commands on the bar itself: a click on one runs its handler.
inline void clickMenu(const ui::Window &form, const ui::MenuEntry *entry) {
    QMenuBar *bar = mainWindowOf(form)->menuBar();
    clickInWindow(bar, bar->actionGeometry(actionOf(form, entry)).center());
}

inline QString captionOf(const ui::Label *label) {
    return ui::qt::toQString(label->caption());
}

// Every on-screen version dialog that exists, shown or closed and not yet deleted.
inline QWidgetList aboutDialogs() {
    QWidgetList found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmAbout"))
            found << window;
    }
    return found;
}

inline QWidget *shownAbout() {
    for (QWidget *dialog : aboutDialogs()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}
