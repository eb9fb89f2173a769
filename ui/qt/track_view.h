#pragma once

#include "controls.h"
#include "window.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

class QAccessibleInterface;
class QStyle;

namespace ui::qt {

// The turf and what lies on it, its lines and the runners, painted by one opaque widget: a
// runner's step repaints only the strip it leaves and the place it takes, in one paint, with
// nothing laid out or styled. The runners it draws stay tab stops in the window's focus order
// and objects of their own for screen readers.
class TrackView final : public QWidget {
    Q_OBJECT
public:
    // An opaque, empty decoration label can carry what lies on it.
    static bool isGround(const ui::Control &control);
    static QAccessibleInterface *createAccessible(TrackView *track);
    TrackView(ui::Label &ground, const ui::Window &window, QWidget *parent);
    ~TrackView() override;

    // A line, or a shown picture box without an edge, lying wholly on the ground.
    static bool liesOn(const ui::Control &ground, const ui::Control &control);
    // Members are drawn in the order they are adopted, above the ground.
    void adopt(ui::Control &member);
    // A control stacked among the members that overlaps the ground shows through it.
    void showThrough(const ui::Control &control);
    void detach();

    // The track that draws a control, or null.
    static TrackView *drawing(const ui::Control &control);
    // Where a member is drawn now, in the parent's coordinates; empty while it is hidden.
    QRect placeOf(const ui::Control &member) const;
    // The picture that has the focus while the track has it.
    const ui::Control *focusedPicture() const;
    // Gives a member picture the focus, as a click on it would.
    void focusPicture(const ui::Control &picture, Qt::FocusReason reason);

    // The pictures in drawing order, as screen readers find them.
    int pictureCount() const { return static_cast<int>(m_pictures.size()); }
    QAccessibleInterface *accessiblePicture(int index);
    int indexOfPicture(const QAccessibleInterface *picture) const;
    QString pictureName(int index) const;
    QRect pictureRect(int index) const;
    bool pictureShown(int index) const;
    bool pictureFocused(int index) const;
    void focusPicture(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Member;
    class PictureAccessible;

    // The pictures' accessible objects go with the track.
    void releaseAccessible();
    void memberChanged(Member &member);
    Member *memberOf(const ui::Control *control) const;
    // The first, or last, member picture in the window's focus order that can take the focus.
    Member *endOfFocusOrder(bool first) const;
    void setFocusedMember(Member *member);
    // The focus leaves a picture that can no longer hold it for the next tab stop.
    void moveFocusOn(Member &from);
    void announceFocus();
    void updateFocusFrame();
    const QImage &focusFrame();

    ui::Label *m_ground;
    const ui::Window &m_window;
    std::vector<std::unique_ptr<Member>> m_members;
    std::vector<Member *> m_pictures;
    // The ground less what shows through it.
    QRegion m_opaque;
    Member *m_focus = nullptr;
    QStyle *m_frameStyle = nullptr;
    QImage m_frame;
    std::vector<PictureAccessible *> m_accessible;
};

} // namespace ui::qt
