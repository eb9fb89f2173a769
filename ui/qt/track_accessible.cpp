#include "track_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>

namespace ui::qt {

// A picture the track draws, as a screen reader finds it: a graphic with its name, place and
// focus, which the reader can focus.
class TrackView::PictureAccessible final : public QAccessibleInterface,
                                           public QAccessibleActionInterface {
public:
    PictureAccessible(TrackView *track, int index)
        : m_track(track)
        , m_index(index) {}

    bool isValid() const override { return !m_track.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_track ? m_track->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(m_track.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return m_track && kind == QAccessible::Name ? m_track->pictureName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!m_track)
            return {};
        const QRect place = m_track->pictureRect(m_index);
        return {m_track->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_track) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = m_track->pictureFocused(m_index);
        state.invisible = !m_track->isVisible() || !m_track->pictureShown(m_index);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &action) override {
        if (m_track && action == setFocusAction())
            m_track->focusPicture(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TrackView> m_track;
    int m_index;
};

namespace {

// The focus is on one of the pictures, never on the track around them.
class TrackAccessible final : public QAccessibleWidget {
public:
    explicit TrackAccessible(TrackView *track)
        : QAccessibleWidget(track, QAccessible::Client) {}

    int childCount() const override { return track()->pictureCount(); }
    QAccessibleInterface *child(int index) const override {
        return index >= 0 && index < childCount() ? track()->accessiblePicture(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return track()->indexOfPicture(child);
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface *picture = child(i);
            if (track()->pictureShown(i) && picture->rect().contains(x, y))
                return picture;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        for (int i = 0; i < childCount(); ++i) {
            if (track()->pictureFocused(i))
                return child(i);
        }
        return nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        return state;
    }

private:
    TrackView *track() const { return static_cast<TrackView *>(widget()); }
};

} // namespace

QAccessibleInterface *TrackView::createAccessible(TrackView *track) {
    return new TrackAccessible(track);
}

void TrackView::releaseAccessible() {
    for (PictureAccessible *picture : m_accessible) {
        if (picture)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(picture));
    }
}

QAccessibleInterface *TrackView::accessiblePicture(int index) {
    PictureAccessible *&picture = m_accessible.at(std::size_t(index));
    if (!picture) {
        picture = new PictureAccessible(this, index);
        QAccessible::registerAccessibleInterface(picture);
    }
    return picture;
}

int TrackView::indexOfPicture(const QAccessibleInterface *picture) const {
    const auto found = std::find(m_accessible.begin(), m_accessible.end(), picture);
    return found == m_accessible.end() || !picture ? -1 : int(found - m_accessible.begin());
}

} // namespace ui::qt
