#include "fixed_window.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui::qt {

namespace {

class FixedSizeGuard final : public QObject {
public:
    explicit FixedSizeGuard(QWidget &window)
        : QObject(&window)
        , m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        // The state changes while Qt is still handling the compositor's configure: the way back
        // is asked for once that is done.
        if (watched == &m_window && event->type() == QEvent::WindowStateChange &&
            m_window.isMaximized())
            QTimer::singleShot(0, this, [this] {
                m_window.setWindowState(m_window.windowState() & ~Qt::WindowMaximized);
            });
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void holdFixedSize(QWidget &window) {
    window.installEventFilter(new FixedSizeGuard(window));
}

int drawnTitleBarWidth(const QWidget &window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return 0;
    QFont face = window.font();
    face.setPixelSize(14);
    constexpr int iconSide = 3 + 5 + 22 + 5;
    constexpr int buttonSide = 3 * 18 + 2 * 5 + 8 + 5;
    return QFontMetrics(face).horizontalAdvance(window.windowTitle()) +
           2 * std::max(iconSide, buttonSide);
}

void activateOnceHandled(QWidget &window) {
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    QTimer::singleShot(0, &window, [&window] {
        if (window.isVisible() && !window.isActiveWindow())
            window.activateWindow();
    });
}

} // namespace ui::qt
