#include "announcer.h"

#include <QAccessible>

namespace ui::qt {

namespace {

constexpr int spacingMs = 150;

} // namespace

Announcer::Announcer(QWidget *surface)
    : QWidget(surface) {
    setObjectName(QStringLiteral("announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spacing.setSingleShot(true);
    m_spacing.setInterval(spacingMs);
    connect(&m_spacing, &QTimer::timeout, this, &Announcer::sendWaiting);
}

// The first message of a quiet spell waits only for the event that made it to end.
void Announcer::announce(const QString &text) {
    m_waiting << text;
    if (m_posted || m_spacing.isActive())
        return;
    m_posted = true;
    QTimer::singleShot(0, this, &Announcer::sendWaiting);
}

// Readers keep the name of an object they know: they hear of the new one before it is shown.
void Announcer::sendWaiting() {
    m_posted = false;
    if (m_waiting.isEmpty())
        return;
    m_message = m_waiting.join(QStringLiteral("、"));
    m_waiting.clear();
    m_spacing.start();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace ui::qt
