#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>

namespace ui::qt {

// One message for readers, as the name of an object of the role Notification.
class Notice final : public QWidget {
    Q_OBJECT
public:
    explicit Notice(QWidget *surface);

    const QString &message() const { return m_message; }
    // Takes the message and shows itself to readers again.
    void tell(const QString &message);

private:
    QString m_message;
};

// Says what a window's live labels report, wherever the focus is. With the Qt of Debian 12,
// which has no announcement event, and Orca 43, which passes over name changes of labels, an
// object of the role Notification that is shown again is what a reader speaks. Orca reads its
// name only when it comes to the event, so a message keeps its object for a while: they take
// turns. What one event changes goes out as one message, and a message at most every 150 ms,
// since Orca drops or doubles notifications that follow each other closer.
class Announcer final : public QObject {
    Q_OBJECT
public:
    explicit Announcer(QWidget *surface);

    void announce(const QString &text);

private:
    void sendWaiting();

    std::array<Notice *, 8> m_notices{};
    std::size_t m_next = 0;
    QStringList m_waiting;
    QTimer m_spacing;
    bool m_posted = false;
};

} // namespace ui::qt
