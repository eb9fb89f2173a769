#pragma once

#include "peers.h"
#include "track_view.h"
#include "window.h"

#include <QDialog>
#include <QMainWindow>

#include <vector>

namespace ui::qt {

class Announcer;
class WindowPeer;

// Builds the on-screen window for a model window: a main window with its menu bar, or a fixed
// dialog, by the window's style, with a view for every control and a clock for every timer.
QWidget *buildWindow(ui::Window &window, Dispatcher &dispatcher);

// The peer of a window that buildWindow() made, or null for any other widget.
WindowPeer *windowPeerOf(QWidget *top);

// The widget that shows a control, its own or the track that draws it; null while not shown.
QWidget *widgetShowing(const ui::Control &control);

// What both kinds of on-screen window keep of their model window. Once detached, nothing in the
// on-screen window reaches the model again.
class WindowPeer final : public ui::Peer {
public:
    WindowPeer(ui::Window &window, QWidget &top);
    ~WindowPeer() override;

    ui::Window *window() const { return m_window; }
    QWidget &top() const { return m_top; }
    void changed() override;
    void setSurface(QWidget *surface) { m_surface = surface; }
    void setAnnouncer(Announcer *announcer) { m_announcer = announcer; }
    // Tells readers where the game stands, once the window is on the screen.
    void announceOpening();
    void adopt(LabelPeer *view) { m_labels.push_back(view); }
    void adopt(ButtonPeer *view) { m_buttons.push_back(view); }
    void adopt(PicturePeer *view) { m_pictures.push_back(view); }
    void adopt(TrackView *view) { m_tracks.push_back(view); }
    void adopt(TimerPeer *view) { m_timers.push_back(view); }
    // The desktop's colours have changed: what shows them is painted afresh in the new ones.
    void schemeChanged();

    void detach();
    // The player's close box: the window goes, and the model hears of it.
    void closedByPlayer();

private:
    ui::Window *m_window;
    QWidget &m_top;
    QWidget *m_surface = nullptr;
    Announcer *m_announcer = nullptr;
    std::vector<LabelPeer *> m_labels;
    std::vector<ButtonPeer *> m_buttons;
    std::vector<PicturePeer *> m_pictures;
    std::vector<TrackView *> m_tracks;
    std::vector<TimerPeer *> m_timers;
};

class MainWindowWidget final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowWidget(ui::Window &window);
    WindowPeer &windowPeer() { return m_windowPeer; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowPeer m_windowPeer;
};

class DialogWidget final : public QDialog {
    Q_OBJECT
public:
    explicit DialogWidget(ui::Window &window);
    WindowPeer &windowPeer() { return m_windowPeer; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    WindowPeer m_windowPeer;
};

} // namespace ui::qt
