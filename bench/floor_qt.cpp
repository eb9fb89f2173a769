// The least a Qt window can do for a race, the floor the game is measured against: one opaque
// widget that copies prepared pixmaps, repaints only what a step uncovers and covers, and makes
// nothing while the race runs.

#include "floor_race.h"
#include "picture.h"

#include <QApplication>
#include <QBasicTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QWidget>
#include <qdrawutil.h>

#include <chrono>

namespace {

using namespace floor_race;

QRect qRect(Rect r) {
    return {r.x, r.y, r.width, r.height};
}

QColor qColor(Rgb c) {
    return {c.r, c.g, c.b};
}

QPixmap framePixmap(int horse, ui::Frame frame) {
    const ui::Picture picture = ui::framePicture(horse, frame);
    QImage image(picture->width, picture->height, QImage::Format_RGB32);
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x)
            image.setPixel(x, y, picture->at(x, y));
    }
    return QPixmap::fromImage(image);
}

class Track final : public QWidget {
public:
    Track()
        : m_race(std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())) {
        setWindowTitle(QStringLiteral("ぽてとこ"));
        setFixedSize(clientWidth, clientHeight);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        for (int k = 0; k < runners; ++k) {
            m_frames[k][0] = framePixmap(k + 1, ui::Frame::A);
            m_frames[k][1] = framePixmap(k + 1, ui::Frame::B);
        }
        m_still[0] = stillPicture(false);
        m_still[1] = stillPicture(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        const QPixmap &still = m_still[m_race.gateOpen() ? 1 : 0];
        for (const QRect &dirty : event->region())
            painter.drawPixmap(dirty.topLeft(), still, dirty);
        for (int k = 0; k < runners; ++k) {
            const QRect runner = qRect(m_race.runner(k));
            if (event->region().intersects(runner))
                painter.drawPixmap(runner.topLeft(), m_frames[k][m_race.frame()]);
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        const QPoint at = event->position().toPoint();
        if (!m_started && startButton.contains(at.x(), at.y())) {
            m_started = true;
            m_gate.start(gateMs, Qt::PreciseTimer, this);
        }
    }

    void timerEvent(QTimerEvent *event) override {
        if (event->timerId() == m_running.timerId())
            runningTick();
        else if (event->timerId() == m_gallop.timerId())
            gallop();
        else if (event->timerId() == m_gate.timerId())
            openGate();
    }

private:
    QPixmap stillPicture(bool gateOpen) const {
        QPixmap still(clientWidth, clientHeight);
        QPainter painter(&still);
        painter.fillRect(still.rect(), qColor(white));
        painter.fillRect(qRect(turf), qColor(turfGreen));
        qDrawWinPanel(&painter, qRect(turf), palette(), true);
        QFont digits = font();
        digits.setPixelSize(19);
        painter.setFont(digits);
        for (int k = 0; k < runners; ++k) {
            const QRect tag = qRect(laneTag(k));
            painter.fillRect(tag, qColor(bracketColors[k]));
            qDrawWinPanel(&painter, tag, palette(), true);
            painter.setPen(k == 1 ? Qt::white : Qt::black);
            painter.drawText(tag, Qt::AlignCenter, QString::number(k + 1));
        }
        painter.fillRect(qRect(gateLine), qColor(gateOpen ? turfGreen : black));
        for (std::size_t i = 0; i < doorRows.size(); ++i)
            painter.fillRect(qRect(door(int(i))), qColor(gateOpen ? black : turfGreen));
        return still;
    }

    // A step shorter than a pixel leaves the picture as it is.
    void repaint(const Race::Move &move) {
        const QRect before = qRect(move.before), after = qRect(move.after);
        if (after != before)
            update(before.united(after));
    }

    void openGate() {
        m_gate.stop();
        update(qRect(gateLine).united(qRect(door(0))).united(qRect(door(4))));
        for (const Race::Move &move : m_race.openGate())
            repaint(move);
        m_running.start(tickMs, Qt::PreciseTimer, this);
        m_gallop.start(gallopMs, Qt::PreciseTimer, this);
    }

    void runningTick() {
        repaint(m_race.tick());
        if (!m_race.allHome())
            return;
        m_running.stop();
        m_gallop.stop();
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ぽてとこ"),
                        QStringLiteral("ぜんとうゴール"), QMessageBox::Ok, this);
        box.exec();
        close();
    }

    void gallop() {
        m_race.gallop();
        for (int k = 0; k < runners; ++k)
            update(qRect(m_race.runner(k)));
    }

    Race m_race;
    QPixmap m_frames[runners][2];
    QPixmap m_still[2];
    QBasicTimer m_gate, m_running, m_gallop;
    bool m_started = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    Track track;
    track.show();
    return QApplication::exec();
}
