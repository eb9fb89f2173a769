#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTextLayout;
class QTimer;

namespace ui {

constexpr int twipsPerPixel = 15;

constexpr int pixels(int twips) {
    return twips / twipsPerPixel;
}

QRect twipsRect(int x, int y, int width, int height);

enum class Align { Left, Right, Center };

// A caption on an opaque or transparent box, optionally with a sunken edge. The caption wraps
// within the fixed width; Japanese text may break between any two characters.
class Label : public QWidget {
    Q_OBJECT
public:
    explicit Label(QWidget *parent);

    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

    void setOpaque(bool opaque);
    bool isOpaque() const { return m_opaque; }
    void setBordered(bool bordered);
    bool isBordered() const { return m_bordered; }
    void setAlignment(Align align);
    Align alignment() const { return m_align; }
    // Spreads the wrapped caption over this many equal lines instead of the font's own spacing.
    void setFittedLines(int lines);
    // The caption as it is broken into lines on screen.
    QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textArea() const;
    void layOut(QTextLayout &layout) const;

    QString m_caption;
    QColor m_backColor;
    QColor m_foreColor;
    bool m_opaque = true;
    bool m_bordered = false;
    Align m_align = Align::Left;
    int m_fittedLines = 0;
};

// A push button that Enter presses as well as Space, without being any window's default.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString &caption, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Pictures are shared by reference: two boxes showing one picture hold the same object, and
// that identity, not the pixels, is what tells frames apart.
using Picture = std::shared_ptr<const QPixmap>;

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent);

    const Picture &picture() const { return m_picture; }
    void setPicture(Picture picture);
    // Left edge in twips, single precision; the box is drawn at the nearest whole pixel.
    float left() const { return m_left; }
    void setLeft(float twips);
    // A sunken edge two pixels wide; the picture keeps its size inside it.
    void setBordered(bool bordered);
    bool isBordered() const { return m_bordered; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_picture;
    float m_left = 0.0f;
    bool m_bordered = false;
};

// A one-pixel solid line, horizontal or vertical.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QPoint fromTwips, QPoint toTwips, QWidget *parent);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

class Timer : public QObject {
    Q_OBJECT
public:
    Timer(int intervalMs, QObject *parent);

    int interval() const { return m_interval; }
    bool enabled() const;
    // Switching on a running timer leaves its period alone, as does switching off a stopped one.
    void setEnabled(bool enabled);

signals:
    void tick();

private:
    QTimer *m_timer;
    int m_interval;
};

} // namespace ui
