#include "peers.h"

#include "announcer.h"
#include "track_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ui::qt {

QColor toQColor(ui::Rgb color) {
    return QColor(color.r, color.g, color.b);
}

QString toQString(const ui::Text &text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

QRect toQRect(const ui::PixelRect &rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// The runners swap between two pictures five times a second: each is converted once, while it
// is still in use somewhere.
QImage imageOf(const ui::Picture &picture) {
    if (!picture)
        return {};
    static std::vector<std::pair<std::weak_ptr<const ui::Bitmap>, QImage>> converted;
    std::erase_if(converted, [](const auto &entry) { return entry.first.expired(); });
    for (const auto &[bitmap, image] : converted) {
        if (bitmap.lock() == picture)
            return image;
    }
    QImage image(picture->width, picture->height, QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < picture->height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < picture->width; ++x) {
            row[x] = picture->at(x, y);
            opaque = opaque && qAlpha(row[x]) == 255;
        }
    }
    // A picture without transparency is copied to the screen rather than blended onto it.
    image =
        image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    converted.emplace_back(picture, image);
    return image;
}

namespace {

class LabelAccessible final : public QAccessibleWidget {
public:
    explicit LabelAccessible(LabelPeer *view)
        : QAccessibleWidget(view, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const LabelPeer *>(widget())->spokenText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible =
            state.invisible || static_cast<const LabelPeer *>(widget())->isDecoration();
        return state;
    }
};

class NoticeAccessible final : public QAccessibleWidget {
public:
    explicit NoticeAccessible(Notice *notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<const Notice *>(widget())->message();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessibleView(const QString &className, QObject *object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1String("ui::qt::LabelPeer"))
        return new LabelAccessible(static_cast<LabelPeer *>(widget));
    if (className == QLatin1String("ui::qt::TrackView"))
        return TrackView::createAccessible(static_cast<TrackView *>(widget));
    if (className == QLatin1String("ui::qt::PicturePeer"))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (className == QLatin1String("ui::qt::Notice"))
        return new NoticeAccessible(static_cast<Notice *>(widget));
    return nullptr;
}

} // namespace

void installAccessibleViews() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleView);
        return true;
    }();
    Q_UNUSED(installed);
}

LabelPeer::LabelPeer(ui::Label &label, const ui::Window &window, QWidget *parent)
    : QWidget(parent)
    , m_label(&label)
    , m_window(window)
    , m_bordered(label.isBordered())
    , m_decoration(label.isDecoration())
    , m_spoken(toQString(label.spokenText())) {
    m_label->setPeer(this);
}

LabelPeer::~LabelPeer() {
    detach();
}

void LabelPeer::changed() {
    update();
    const QString spoken = spokenText();
    if (spoken == m_spoken)
        return;
    m_spoken = spoken;
    if (m_label && m_announcer) {
        const ui::Text news = m_label->announcement();
        if (!news.empty())
            m_announcer->announce(toQString(news));
    }
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

QString LabelPeer::spokenText() const {
    return m_label ? toQString(m_label->spokenText()) : QString();
}

void LabelPeer::detach() {
    if (m_label)
        m_label->setPeer(nullptr);
    m_label = nullptr;
}

QRect LabelPeer::textArea() const {
    return m_bordered ? rect().adjusted(2, 2, -2, -2) : rect();
}

// Breaks where Japanese text may break, between any two kana or kanji, and between words. A
// word wider than the box, which a stand-in font can make of the design's captions, is
// condensed to fit rather than cut.
void LabelPeer::layOut(QTextLayout &layout) const {
    const QRect area = textArea();
    const int fittedLines = m_label ? m_label->fittedLines() : 0;
    const ui::Align align = m_label ? m_label->alignment() : ui::Align::Left;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QFont face = font();
    for (int pass = 0; pass < 2; ++pass) {
        layout.setFont(face);
        layout.beginLayout();
        qreal widest = 0.0;
        const qreal fittedHeight = fittedLines > 0 ? qreal(area.height()) / fittedLines : 0.0;
        qreal y = 0.0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            widest = std::max(widest, line.naturalTextWidth());
            const qreal slack = std::max(0.0, area.width() - line.naturalTextWidth());
            const qreal x = align == ui::Align::Right    ? slack
                            : align == ui::Align::Center ? slack / 2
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

QStringList LabelPeer::lines() const {
    if (!m_label)
        return {};
    const QString caption = toQString(m_label->caption());
    QTextLayout layout(caption);
    layOut(layout);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines << caption.mid(line.textStart(), line.textLength()).trimmed();
    }
    return lines;
}

void LabelPeer::paintEvent(QPaintEvent *) {
    if (!m_label)
        return;
    QPainter painter(this);
    const ui::Window::LabelColors colors = m_window.shownColors(*m_label);
    if (m_label->isOpaque())
        painter.fillRect(rect(), toQColor(colors.back));
    if (m_bordered)
        qDrawWinPanel(&painter, rect(), palette(), true);
    if (m_label->caption().empty())
        return;

    QTextLayout layout(toQString(m_label->caption()));
    layOut(layout);
    const QRect area = textArea();
    painter.setPen(toQColor(colors.text));
    painter.setClipRect(area);
    layout.draw(&painter, area.topLeft());
}

ButtonPeer::ButtonPeer(ui::CommandButton &button, Dispatcher &dispatcher, QWidget *parent)
    : QPushButton(toQString(button.caption()), parent)
    , m_button(&button) {
    setAutoDefault(false);
    setDefault(button.isDefault());
    setEnabled(button.enabled());
    m_button->setPeer(this);
    connect(this, &QPushButton::clicked, this, [this, &dispatcher] {
        if (m_button)
            dispatcher.run([button = m_button] { button->click(); });
    });
}

ButtonPeer::~ButtonPeer() {
    detach();
}

void ButtonPeer::changed() {
    setEnabled(m_button->enabled());
}

void ButtonPeer::detach() {
    if (m_button)
        m_button->setPeer(nullptr);
    m_button = nullptr;
}

void ButtonPeer::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

PicturePeer::PicturePeer(ui::PictureBox &box, QWidget *parent)
    : QWidget(parent)
    , m_box(&box)
    , m_bordered(box.isBordered()) {
    m_box->setPeer(this);
    changed();
}

PicturePeer::~PicturePeer() {
    detach();
}

// A new place only moves the view; only a new picture is painted afresh.
void PicturePeer::changed() {
    move(ui::shownRect(*m_box).x, y());
    if (isHidden() == m_box->isVisible())
        setVisible(m_box->isVisible());
    if (m_box->picture() != m_shown) {
        m_shown = m_box->picture();
        m_image = imageOf(m_shown);
        update();
    }
}

void PicturePeer::detach() {
    if (m_box)
        m_box->setPeer(nullptr);
    m_box = nullptr;
}

// Nearest-neighbour on every scale: the frames are pixel art.
void PicturePeer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QRect area = rect();
    if (m_bordered) {
        qDrawWinPanel(&painter, area, palette(), true);
        area.adjust(2, 2, -2, -2);
    }
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, m_image);
}

TimerPeer::TimerPeer(ui::Timer &timer, Dispatcher &dispatcher, QObject *parent)
    : QTimer(parent)
    , m_timer(&timer) {
    setObjectName(QString::fromStdString(timer.name()));
    setTimerType(Qt::PreciseTimer);
    setInterval(timer.period());
    connect(this, &QTimer::timeout, this, [this, &dispatcher] {
        if (m_timer)
            dispatcher.run([timer = m_timer] { timer->tick(); });
    });
    m_timer->setPeer(this);
    changed();
}

TimerPeer::~TimerPeer() {
    detach();
}

void TimerPeer::changed() {
    if (m_timer->enabled() == isActive())
        return;
    if (m_timer->enabled())
        start();
    else
        stop();
}

void TimerPeer::detach() {
    stop();
    if (m_timer)
        m_timer->setPeer(nullptr);
    m_timer = nullptr;
}

} // namespace ui::qt
