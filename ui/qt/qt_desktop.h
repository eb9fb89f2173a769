#pragma once

#include "desktop.h"
#include "peers.h"

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace ui::qt {

// How wide a title bar must be to show the window's whole title.
int titleBarWidth(const QWidget &window);
void keepTitleWhole(QMessageBox &box);

// What the desktop does beyond the windows: the message box, the beep and the end of the
// program. Tests record these while the windows stay real.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // Shows a box over the owner, which may be null, and returns at once; `answered` runs once
    // the player has pressed OK. A box goes, unanswered, with the window that owns it.
    virtual void message(QWidget *owner, const QString &text, std::function<void()> answered) = 0;
    virtual void beep() = 0;
    virtual void endProgram() = 0;
};

// A real message box, the system beep, and the event loop's end.
class SystemServices final : public DesktopServices {
public:
    void message(QWidget *owner, const QString &text, std::function<void()> answered) override;
    void beep() override;
    void endProgram() override;
};

// The Qt front end: every model window it shows becomes a real Qt window.
class QtDesktop final : public ui::Desktop {
public:
    explicit QtDesktop(DesktopServices &services);
    ~QtDesktop() override;
    QtDesktop(const QtDesktop &) = delete;
    QtDesktop &operator=(const QtDesktop &) = delete;

    ui::Rgb systemColor(ui::SystemColor color) const override;
    void message(ui::Window &owner, const ui::Text &text, std::function<void()> answered) override;
    void beep() override;
    void endProgram() override;
    void show(ui::Window &window) override;
    void close(ui::Window &window) override;

    // The on-screen window of a model window, or the widget that shows a control, while it is
    // shown; else null.
    static QWidget *widgetOf(const ui::Window &window);
    static QWidget *widgetOf(const ui::Control &control);

private:
    DesktopServices &m_services;
    Dispatcher m_dispatcher;
};

} // namespace ui::qt
