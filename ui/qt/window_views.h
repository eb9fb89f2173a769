#pragma once

#include "track_view.h"
#include "views.h"
#include "window.h"

#include <QDialog>
#include <QMainWindow>

#include <vector>

namespace ui::qt {

class Announcer;
class WindowLink;

// Builds the on-screen window for a model window: a main window with its menu bar, or a fixed
// dialog, by the window's style, with a view for every control and a clock for every timer.
QWidget *buildWindow(ui::Window &window, Dispatcher &dispatcher);

// The link of a window that buildWindow() made, or null for any other widget.
WindowLink *linkOf(QWidget *top);

// The widget that shows a control, its own or the track that draws it; null while not shown.
QWidget *widgetShowing(const ui::Control &control);

// What both kinds of on-screen window keep of their model window. Once detached, nothing in the
// on-screen window reaches the model again.
class WindowLink final : public ui::Peer {
public:
    WindowLink(ui::Window &window, QWidget &top);
    ~WindowLink() override;

    ui::Window *window() const { return m_window; }
    QWidget &top() const { return m_top; }
    void changed() override;
    void setSurface(QWidget *surface) { m_surface = surface; }
    void setAnnouncer(Announcer *announcer) { m_announcer = announcer; }
    // Tells readers where the game stands, once the window is on the screen.
    void announceOpening();
    void adopt(LabelView *view) { m_labels.push_back(view); }
    void adopt(ButtonView *view) { m_buttons.push_back(view); }
    void adopt(PictureView *view) { m_pictures.push_back(view); }
    void adopt(TrackView *view) { m_tracks.push_back(view); }
    void adopt(TimerView *view) { m_timers.push_back(view); }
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
    std::vector<LabelView *> m_labels;
    std::vector<ButtonView *> m_buttons;
    std::vector<PictureView *> m_pictures;
    std::vector<TrackView *> m_tracks;
    std::vector<TimerView *> m_timers;
};

class MainWindowView final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowView(ui::Window &window);
    WindowLink &link() { return m_link; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    WindowLink m_link;
};

class DialogView final : public QDialog {
    Q_OBJECT
public:
    explicit DialogView(ui::Window &window);
    WindowLink &link() { return m_link; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    WindowLink m_link;
};

} // namespace ui::qt
