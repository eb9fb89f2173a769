#include "track_view.h"

#include "peers.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <algorithm>

namespace ui::qt {

// A control the track draws; the model reports its changes here.
class TrackView::Member final : public ui::Peer {
public:
    Member(TrackView &track, ui::Control &control)
        : track(track)
        , control(&control)
        , kind(control.kind()) {}

    void changed() override { track.memberChanged(*this); }

    TrackView &track;
    ui::Control *control;
    const ui::Control::Kind kind;
    // In the track's coordinates; empty while a picture is hidden.
    QRect drawn;
    ui::Picture shown;
    QImage image;
    QString name;
};

namespace {

QRect placeOnScreen(const ui::Control &control) {
    return toQRect(ui::shownRect(control));
}

} // namespace

bool TrackView::isGround(const ui::Control &control) {
    if (control.kind() != ui::Control::Kind::Label || !control.isDecoration())
        return false;
    const auto &label = static_cast<const ui::Label &>(control);
    return label.isOpaque() && label.caption().empty();
}

TrackView::TrackView(ui::Label &ground, const ui::Window &window, QWidget *parent)
    : QWidget(parent)
    , m_ground(&ground)
    , m_window(window) {
    setObjectName(QString::fromStdString(ground.name()));
    setGeometry(toQRect(ui::pixelRect(ground.place())));
    // Every pixel is painted by paintEvent(): nothing under the track is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_members.push_back(std::make_unique<Member>(*this, ground));
    m_members.back()->drawn = rect();
    ground.setPeer(m_members.back().get());
}

TrackView::~TrackView() {
    detach();
    releaseAccessible();
}

bool TrackView::liesOn(const ui::Control &ground, const ui::Control &control) {
    if (control.kind() == ui::Control::Kind::PictureBox) {
        const auto &box = static_cast<const ui::PictureBox &>(control);
        if (!box.isVisible() || box.isBordered())
            return false;
    } else if (control.kind() != ui::Control::Kind::Line) {
        return false;
    }
    return toQRect(ui::pixelRect(ground.place())).contains(placeOnScreen(control));
}

void TrackView::adopt(ui::Control &control) {
    m_members.push_back(std::make_unique<Member>(*this, control));
    Member &member = *m_members.back();
    member.drawn = placeOnScreen(control).translated(-pos());
    if (member.kind == ui::Control::Kind::PictureBox) {
        member.name = toQString(control.accessibleName());
        m_pictures.push_back(&member);
        m_accessible.push_back(nullptr);
    }
    control.setPeer(&member);
    member.changed();
}

void TrackView::showThrough(const ui::Control &control) {
    if (m_opaque.isEmpty())
        m_opaque = rect();
    m_opaque -= placeOnScreen(control).translated(-pos());
    setMask(m_opaque);
}

void TrackView::detach() {
    for (const auto &member : m_members) {
        if (member->control)
            member->control->setPeer(nullptr);
        member->control = nullptr;
    }
    m_ground = nullptr;
}

TrackView *TrackView::drawing(const ui::Control &control) {
    auto *member = dynamic_cast<Member *>(control.peer());
    return member ? &member->track : nullptr;
}

QRect TrackView::placeOf(const ui::Control &control) const {
    const Member *member = memberOf(&control);
    if (!member && m_ground == &control)
        return geometry();
    return member && !member->drawn.isNull() ? member->drawn.translated(pos()) : QRect();
}

const ui::Control *TrackView::focusedPicture() const {
    return m_focus ? m_focus->control : nullptr;
}

void TrackView::focusPicture(const ui::Control &picture, Qt::FocusReason reason) {
    Member *member = memberOf(&picture);
    if (!member)
        return;
    if (hasFocus()) {
        setFocusedMember(member);
        return;
    }
    m_focus = member;
    setFocus(reason);
}

QString TrackView::pictureName(int index) const {
    return m_pictures.at(std::size_t(index))->name;
}

QRect TrackView::pictureRect(int index) const {
    return m_pictures.at(std::size_t(index))->drawn;
}

bool TrackView::pictureShown(int index) const {
    return !m_pictures.at(std::size_t(index))->drawn.isNull();
}

bool TrackView::pictureFocused(int index) const {
    return hasFocus() && m_focus == m_pictures.at(std::size_t(index));
}

void TrackView::focusPicture(int index) {
    Member *member = m_pictures.at(std::size_t(index));
    if (member->control && !member->drawn.isNull())
        focusPicture(*member->control, Qt::OtherFocusReason);
}

TrackView::Member *TrackView::memberOf(const ui::Control *control) const {
    if (!control)
        return nullptr;
    for (Member *member : m_pictures) {
        if (member->control == control)
            return member;
    }
    for (const auto &member : m_members) {
        if (member->control == control && member->kind == ui::Control::Kind::Line)
            return member.get();
    }
    return nullptr;
}

void TrackView::memberChanged(Member &member) {
    if (!member.control)
        return;
    switch (member.kind) {
    case ui::Control::Kind::Label:
        update();
        return;
    case ui::Control::Kind::Line:
        update(member.drawn);
        return;
    case ui::Control::Kind::CommandButton:
        return;
    case ui::Control::Kind::PictureBox:
        break;
    }
    const auto &box = static_cast<const ui::PictureBox &>(*member.control);
    const QRect now = box.isVisible() ? placeOnScreen(box).translated(-pos()) : QRect();
    bool repaint = false;
    if (box.picture() != member.shown) {
        member.shown = box.picture();
        member.image = imageOf(member.shown);
        repaint = true;
    }
    if (now == member.drawn && !repaint)
        return;
    const QRect before = member.drawn;
    member.drawn = now;
    if (before.intersects(now)) {
        update(before.united(now));
    } else {
        update(before);
        update(now);
    }
    if (before.isNull() == now.isNull())
        return;
    if (QAccessible::isActive()) {
        const int index =
            int(std::find(m_pictures.begin(), m_pictures.end(), &member) - m_pictures.begin());
        QAccessibleEvent event(accessiblePicture(index),
                               now.isNull() ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
    if (now.isNull() && &member == m_focus && hasFocus())
        moveFocusOn(member);
}

TrackView::Member *TrackView::endOfFocusOrder(bool first) const {
    if (!m_ground)
        return nullptr;
    const std::vector<ui::Control *> &order = m_window.tabOrder();
    const auto pick = [this](const ui::Control *control) -> Member * {
        Member *member = memberOf(control);
        return member && member->kind == ui::Control::Kind::PictureBox &&
                       ui::Window::canTakeFocus(*control)
                   ? member
                   : nullptr;
    };
    if (first) {
        for (const ui::Control *control : order) {
            if (Member *member = pick(control))
                return member;
        }
    } else {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            if (Member *member = pick(*it))
                return member;
        }
    }
    return nullptr;
}

void TrackView::setFocusedMember(Member *member) {
    if (member == m_focus)
        return;
    updateFocusFrame();
    m_focus = member;
    updateFocusFrame();
    announceFocus();
}

void TrackView::moveFocusOn(Member &from) {
    const ui::Control *to = m_window.nextInTabOrder(from.control, true);
    if (!to || to == from.control) {
        clearFocus();
        return;
    }
    if (TrackView *track = drawing(*to)) {
        track->focusPicture(*to, Qt::TabFocusReason);
        return;
    }
    if (auto *view = dynamic_cast<QWidget *>(to->peer()))
        view->setFocus(Qt::TabFocusReason);
}

void TrackView::announceFocus() {
    if (!m_focus || !hasFocus() || !QAccessible::isActive())
        return;
    const int index =
        int(std::find(m_pictures.begin(), m_pictures.end(), m_focus) - m_pictures.begin());
    QAccessibleEvent event(accessiblePicture(index), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void TrackView::updateFocusFrame() {
    if (m_focus)
        update(m_focus->drawn);
}

// The desktop this game was made for marks the focus with a dotted frame in the inverse of the
// colour under it, which shows on the turf and over any horse; Qt's Windows style draws that
// frame. It is drawn once for the size of the focused picture and laid over it on each paint.
const QImage &TrackView::focusFrame() {
    const qreal scale = devicePixelRatioF();
    const QSize size = m_focus->drawn.size();
    if (m_frame.isNull() || m_frame.devicePixelRatio() != scale ||
        m_frame.deviceIndependentSize() != QSizeF(size)) {
        if (!m_frameStyle) {
            m_frameStyle = QStyleFactory::create(QStringLiteral("Windows"));
            if (m_frameStyle)
                m_frameStyle->setParent(this);
        }
        m_frame = QImage((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(scale);
        m_frame.fill(Qt::transparent);
        QPainter painter(&m_frame);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        option.rect = QRect(QPoint(0, 0), size);
        if (m_ground)
            option.backgroundColor = toQColor(m_window.resolve(m_ground->backColor()));
        QStyle *frameStyle = m_frameStyle ? m_frameStyle : style();
        frameStyle->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    return m_frame;
}

void TrackView::paintEvent(QPaintEvent *event) {
    if (!m_ground)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(m_window.resolve(m_ground->backColor())));
    // The edge is drawn as lines the whole length of the ground, however little of it is dirty;
    // a runner's step keeps a pixel clear of it, which a fractional scale may round.
    if (m_ground->isBordered() && !rect().adjusted(3, 3, -3, -3).contains(event->rect()))
        qDrawWinPanel(&painter, rect(), palette(), true);
    const QRect dirty = event->rect();
    for (const auto &member : m_members) {
        if (member->kind == ui::Control::Kind::Label || !member->drawn.intersects(dirty))
            continue;
        if (member->kind == ui::Control::Kind::Line) {
            const auto &line = static_cast<const ui::Line &>(*member->control);
            painter.fillRect(member->drawn, toQColor(m_window.resolve(line.color())));
        } else if (!member->image.isNull()) {
            painter.drawImage(member->drawn, member->image);
        }
    }
    // As the desktop shows focus only once the keyboard has been used.
    if (m_focus && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange) &&
        m_focus->drawn.intersects(dirty))
        painter.drawImage(m_focus->drawn.topLeft(), focusFrame());
}

void TrackView::focusInEvent(QFocusEvent *event) {
    if (event->reason() == Qt::TabFocusReason)
        m_focus = endOfFocusOrder(true);
    else if (event->reason() == Qt::BacktabFocusReason)
        m_focus = endOfFocusOrder(false);
    else if (!m_focus || m_focus->drawn.isNull())
        m_focus = endOfFocusOrder(true);
    updateFocusFrame();
    // Qt tells screen readers of the track itself once this returns; the picture comes after.
    QMetaObject::invokeMethod(this, &TrackView::announceFocus, Qt::QueuedConnection);
}

void TrackView::focusOutEvent(QFocusEvent *) {
    updateFocusFrame();
}

// Tab and Shift+Tab go from picture to picture in the window's order before leaving the track.
bool TrackView::focusNextPrevChild(bool next) {
    if (m_focus && m_ground) {
        Member *to = memberOf(m_window.nextInTabOrder(m_focus->control, next));
        if (to && to->kind == ui::Control::Kind::PictureBox) {
            // A move by the keyboard, as Qt marks one between widgets: focus marks show from now.
            window()->setAttribute(Qt::WA_KeyboardFocusChange);
            setFocusedMember(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// A click on a picture in the focus order gives it the focus, as it would a widget of its own;
// a click on the ground does not.
void TrackView::mousePressEvent(QMouseEvent *event) {
    if (m_ground) {
        const std::vector<ui::Control *> &order = m_window.tabOrder();
        for (auto it = m_pictures.rbegin(); it != m_pictures.rend(); ++it) {
            Member *member = *it;
            if (!member->drawn.contains(event->position().toPoint()))
                continue;
            if (std::find(order.begin(), order.end(), member->control) != order.end())
                focusPicture(*member->control, Qt::MouseFocusReason);
            break;
        }
    }
    QWidget::mousePressEvent(event);
}

void TrackView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_frame = QImage();
    QWidget::changeEvent(event);
}

} // namespace ui::qt
