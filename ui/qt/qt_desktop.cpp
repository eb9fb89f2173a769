#include "qt_desktop.h"

#include "fixed_window.h"
#include "identity.h"
#include "window_peer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace ui::qt {

// Window managers elide a title wider than its box, and the shortest texts make narrow boxes.
// As the desktop this game was made for does, the box is made wide enough for its title: the
// title in a bold face a little larger than the box's own, beside room for the frame's icon
// and three buttons, each as wide as the title bar is high.
int titleBarWidth(const QWidget &window) {
    QFont face = window.font();
    face.setBold(true);
    face.setPixelSize(QFontInfo(window.font()).pixelSize() * 5 / 4);
    const int text = QFontMetrics(face).horizontalAdvance(window.windowTitle());
    return std::max(text + 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight),
                    drawnTitleBarWidth(window));
}

// QMessageBox fixes its own size when it is shown; a spacer across its grid widens it.
void keepTitleWhole(QMessageBox &box) {
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(box), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// Modal to its owner, whose timers go on; OK, Enter, Esc and the close box all answer it. The
// box is the owner's child, so it cannot outlive it; the owner's peer takes it down, unanswered,
// when the window leaves the screen (WindowPeer::detach()).
void SystemServices::message(QWidget *owner, const QString &text, std::function<void()> answered) {
    auto *box = new QMessageBox(QMessageBox::NoIcon, toQString(ui::applicationTitle), text,
                                QMessageBox::Ok, owner);
    // Some styles put a pictogram on dialog buttons; the box shows words only.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    keepTitleWhole(*box);
    holdFixedSize(*box);
    QObject::connect(box, &QMessageBox::finished, box, [box, answered = std::move(answered)] {
        box->deleteLater();
        answered();
    });
    box->open();
}

void SystemServices::beep() {
    QApplication::beep();
}

void SystemServices::endProgram() {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

QtDesktop::QtDesktop(DesktopServices &services)
    : m_services(services) {
    installAccessibleViews();
}

QtDesktop::~QtDesktop() = default;

ui::Rgb QtDesktop::systemColor(ui::SystemColor color) const {
    QPalette::ColorRole role = QPalette::WindowText;
    switch (color) {
    case ui::SystemColor::HighlightText:
        role = QPalette::HighlightedText;
        break;
    case ui::SystemColor::ButtonFace:
        role = QPalette::Button;
        break;
    case ui::SystemColor::ButtonText:
        role = QPalette::ButtonText;
        break;
    case ui::SystemColor::WindowText:
        break;
    }
    const QColor shade = QApplication::palette().color(role);
    return {std::uint8_t(shade.red()), std::uint8_t(shade.green()), std::uint8_t(shade.blue())};
}

// The answer runs as a handler of its own, in the dispatcher like every other.
void QtDesktop::message(ui::Window &owner, const ui::Text &text, std::function<void()> answered) {
    m_services.message(widgetOf(owner), toQString(text),
                       [this, answered = std::move(answered)] { m_dispatcher.run(answered); });
}

void QtDesktop::beep() {
    m_services.beep();
}

void QtDesktop::endProgram() {
    m_services.endProgram();
}

// The window comes to the front and takes the focus, whether it is new or was there already.
void QtDesktop::show(ui::Window &window) {
    QWidget *top = widgetOf(window);
    const bool opening = !top;
    if (opening) {
        top = buildWindow(window, m_dispatcher);
        window.opened();
    }
    top->show();
    top->raise();
    top->activateWindow();
    activateOnceHandled(*top);
    if (opening)
        windowPeerOf(top)->announceOpening();
}

// From one of the window's own handlers the window goes as its close box would take it, and
// the program ends with the last window; its widgets outlive the handler. Otherwise the program
// is done with it and it is deleted at once.
void QtDesktop::close(ui::Window &window) {
    if (QWidget *shown = widgetOf(window)) {
        windowPeerOf(shown)->detach();
        if (m_dispatcher.running())
            shown->close();
        else
            delete shown;
    }
    window.closed();
}

QWidget *QtDesktop::widgetOf(const ui::Window &window) {
    auto *windowPeer = dynamic_cast<WindowPeer *>(window.peer());
    return windowPeer ? &windowPeer->top() : nullptr;
}

QWidget *QtDesktop::widgetOf(const ui::Control &control) {
    return widgetShowing(control);
}

} // namespace ui::qt
