#include "controls.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <qdrawutil.h>

#include <cmath>

namespace ui {

QRect twipsRect(int x, int y, int width, int height) {
    return {pixels(x), pixels(y), pixels(width), pixels(height)};
}

Label::Label(QWidget *parent)
    : QWidget(parent)
    , m_backColor(palette().color(QPalette::Button))
    , m_foreColor(palette().color(QPalette::ButtonText)) {}

void Label::setCaption(const QString &caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void Label::setBackColor(const QColor &color) {
    if (color == m_backColor)
        return;
    m_backColor = color;
    update();
}

void Label::setForeColor(const QColor &color) {
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    update();
}

void Label::setOpaque(bool opaque) {
    m_opaque = opaque;
    update();
}

void Label::setBordered(bool bordered) {
    m_bordered = bordered;
    update();
}

void Label::setAlignment(Align align) {
    m_align = align;
    update();
}

void Label::setFittedLines(int lines) {
    m_fittedLines = lines;
    update();
}

QRect Label::textArea() const {
    return m_bordered ? rect().adjusted(2, 2, -2, -2) : rect();
}

// Breaks where Japanese text may break, between any two kana or kanji, and between words. A
// word wider than the box, which a stand-in font can make of the design's captions, is
// condensed to fit rather than cut.
void Label::layOut(QTextLayout &layout) const {
    const QRect area = textArea();
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QFont face = font();
    for (int pass = 0; pass < 2; ++pass) {
        layout.setFont(face);
        layout.beginLayout();
        qreal widest = 0.0;
        const qreal fittedHeight = m_fittedLines > 0 ? qreal(area.height()) / m_fittedLines : 0.0;
        qreal y = 0.0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            widest = std::max(widest, line.naturalTextWidth());
            const qreal slack = std::max(0.0, area.width() - line.naturalTextWidth());
            const qreal x = m_align == Align::Right    ? slack
                            : m_align == Align::Center ? slack / 2
                                                       : 0.0;
            line.setPosition(QPointF(x, y));
            y += fittedHeight > 0 ? fittedHeight : line.height();
        }
        layout.endLayout();
        if (widest <= area.width())
            return;
        face.setStretch(static_cast<int>(100.0 * area.width() / widest));
    }
}

QStringList Label::lines() const {
    QTextLayout layout(m_caption);
    layOut(layout);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines << m_caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    return lines;
}

void Label::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    if (m_opaque)
        painter.fillRect(rect(), m_backColor);
    // The edge is drawn as lines the whole length of the label, however little of it is dirty,
    // and a runner moving over the turf would pay for the turf's edge on every step. Skip it
    // when the dirty part keeps a pixel clear of the edge, which a fractional scale may round.
    if (m_bordered && !rect().adjusted(3, 3, -3, -3).contains(event->rect()))
        qDrawWinPanel(&painter, rect(), palette(), true);
    if (m_caption.isEmpty())
        return;

    QTextLayout layout(m_caption);
    layOut(layout);
    const QRect area = textArea();
    painter.setPen(m_foreColor);
    painter.setClipRect(area);
    layout.draw(&painter, area.topLeft());
}

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent) {}

void PictureBox::setPicture(Picture picture) {
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    update();
}

void PictureBox::setLeft(float twips) {
    m_left = twips;
    move(static_cast<int>(std::lround(twips / twipsPerPixel)), y());
}

void PictureBox::setBordered(bool bordered) {
    m_bordered = bordered;
    update();
}

// Nearest-neighbour on every scale: the frames are pixel art.
void PictureBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QRect area = rect();
    if (m_bordered) {
        qDrawWinPanel(&painter, area, palette(), true);
        area.adjust(2, 2, -2, -2);
    }
    if (!m_picture)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(area, *m_picture);
}

Line::Line(QPoint fromTwips, QPoint toTwips, QWidget *parent)
    : QWidget(parent) {
    const QPoint from(pixels(fromTwips.x()), pixels(fromTwips.y()));
    const QPoint to(pixels(toTwips.x()), pixels(toTwips.y()));
    setGeometry(std::min(from.x(), to.x()), std::min(from.y(), to.y()),
                std::max(1, std::abs(to.x() - from.x())), std::max(1, std::abs(to.y() - from.y())));
}

void Line::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Line::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), m_color);
}

// Requests below 10 ms are served at 10 ms, as the desktop timers this game was made for do:
// a race then lasts about eight seconds and the gallop can be seen.
constexpr int shortestPeriodMs = 10;

Timer::Timer(int intervalMs, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_interval(intervalMs) {
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(std::max(intervalMs, shortestPeriodMs));
    connect(m_timer, &QTimer::timeout, this, &Timer::tick);
}

bool Timer::enabled() const {
    return m_timer->isActive();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == m_timer->isActive())
        return;
    if (enabled)
        m_timer->start();
    else
        m_timer->stop();
}

} // namespace ui
