#pragma once

#include "controls.h"
#include "dispatcher.h"
#include "placement.h"
#include "window.h"

#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QTextLayout;

namespace ui::qt {

class Announcer;

QColor toQColor(ui::Rgb color);
QString toQString(const ui::Text &text);
QRect toQRect(const ui::PixelRect &rect);
// A picture's pixels as Qt draws them; the same picture gives the same image.
QImage imageOf(const ui::Picture &picture);

// Screen readers get every label as static text named by what it says, and the pictures as
// graphics; they pass over the decoration. Call before the first window is shown.
void installAccessibleViews();

// Each view shows one model control and is its peer: it reads the control when it paints and
// when the control reports a change. detach() is for a window going away before its views do.
class LabelPeer final : public QWidget, public ui::Peer {
    Q_OBJECT
public:
    LabelPeer(ui::Label &label, const ui::Window &window, QWidget *parent);
    ~LabelPeer() override;

    void changed() override;
    void detach();
    // Where a live label's news goes.
    void setAnnouncer(Announcer *announcer) { m_announcer = announcer; }
    // The caption as it is broken into lines on screen.
    QStringList lines() const;
    // What a screen reader says for the label, read afresh from it.
    QString spokenText() const;
    bool isDecoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
    void layOut(QTextLayout &layout) const;

    ui::Label *m_label;
    const ui::Window &m_window;
    bool m_bordered;
    bool m_decoration;
    // The spoken text readers last heard of, so they hear only of a real change.
    QString m_spoken;
    Announcer *m_announcer = nullptr;
};

// A push button that Enter presses as well as Space; only a dialog's designed default button is
// a default button.
class ButtonPeer final : public QPushButton, public ui::Peer {
    Q_OBJECT
public:
    ButtonPeer(ui::CommandButton &button, Dispatcher &dispatcher, QWidget *parent);
    ~ButtonPeer() override;

    void changed() override;
    void detach();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ui::CommandButton *m_button;
};

class PicturePeer final : public QWidget, public ui::Peer {
    Q_OBJECT
public:
    PicturePeer(ui::PictureBox &box, QWidget *parent);
    ~PicturePeer() override;

    void changed() override;
    void detach();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::PictureBox *m_box;
    ui::Picture m_shown;
    QImage m_image;
    bool m_bordered;
};

// A model timer's clock: it runs while the timer is enabled and ticks it.
class TimerPeer final : public QTimer, public ui::Peer {
    Q_OBJECT
public:
    TimerPeer(ui::Timer &timer, Dispatcher &dispatcher, QObject *parent);
    ~TimerPeer() override;

    void changed() override;
    void detach();

private:
    ui::Timer *m_timer;
};

} // namespace ui::qt
