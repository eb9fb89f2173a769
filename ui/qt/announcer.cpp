#include "announcer.h"

#include "controls.h"
#include "peers.h"

#include <QAccessible>

namespace ui::qt {

namespace {

constexpr int spacingMs = 150;

} // namespace

Notice::Notice(QWidget *surface)
    : QWidget(surface) {
    setObjectName(QStringLiteral("notice"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not one for readers until it has something to say.
    hide();
}

// Readers keep the name of an object they know: they hear of the new one before it is shown.
void Notice::tell(const QString &message) {
    m_message = message;
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    // Shown the first time, it tells readers itself.
    if (isHidden()) {
        show();
        return;
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

Announcer::Announcer(QWidget *surface)
    : QObject(surface) {
    for (Notice *&notice : m_notices)
        notice = new Notice(surface);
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

void Announcer::sendWaiting() {
    m_posted = false;
    if (m_waiting.isEmpty())
        return;
    m_notices[m_next]->tell(m_waiting.join(toQString(announcementSeparator())));
    m_next = (m_next + 1) % m_notices.size();
    m_waiting.clear();
    m_spacing.start();
}

} // namespace ui::qt
