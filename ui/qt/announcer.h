#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace ui::qt {

// Says what a window's live labels report, wherever the focus is. With the Qt of Debian 12,
// which has no announcement event, and Orca 43, which passes over name changes of labels, an
// object of the role Notification that is shown again is what a reader speaks: this one carries
// the message as its name. What one event changes goes out as one message, and a message at most
// every 150 ms, since Orca drops or doubles notifications that follow each other closer.
class Announcer final : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget *surface);

    void announce(const QString &text);
    // The message now shown to readers.
    const QString &message() const { return m_message; }

private:
    void sendWaiting();

    QStringList m_waiting;
    QString m_message;
    QTimer m_spacing;
    bool m_posted = false;
};

} // namespace ui::qt
