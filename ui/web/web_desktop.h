#pragma once

#include "desktop.h"
#include "dispatcher.h"
#include "page.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui::web {

class WindowPeer;

// One game: whatever the program makes for it, ended as a whole when the game ends.
class Game {
public:
    virtual ~Game() = default;
};

// The browser front end: every model window drawn into the page, and one event loop that
// takes the page's events one at a time. A message box waits inside that loop, so ticks go on
// while it is open and no second wait ever starts beside the first.
class WebDesktop final : public Desktop {
public:
    explicit WebDesktop(Page &page);
    ~WebDesktop() override;
    WebDesktop(const WebDesktop &) = delete;
    WebDesktop &operator=(const WebDesktop &) = delete;

    Rgb systemColor(SystemColor color) const override;
    // A box asked for while another is open waits behind it; each returns once its own box has
    // been closed. Past a few boxes open or waiting, more are refused and return at once.
    void message(Window &owner, const Text &text) override;
    void beep() override;
    // Stops the timers and takes the boxes down at once; the game goes when the running
    // handler has returned.
    void endProgram() override;
    void show(Window &window) override;
    void close(Window &window) override;

    // Starts a game and delivers the page's events to it until it ends; then the game is
    // destroyed, and every window it showed is gone.
    void play(const std::function<std::unique_ptr<Game>()> &start);
    // Shows the notice that the game has ended and waits for its button.
    void awaitNewGame();

    // The id of a shown control, window, timer or menu entry: what the page knows it by.
    int newId() { return m_nextId++; }
    void registerTarget(int id, WindowPeer &window);
    // The page's id of a picture, sent to it on first use.
    int pictureId(const Picture &picture);
    Page &page() { return m_page; }
    // Readers hear of it once the running event has been handled.
    void announce(const Text &spoken) { m_announcements.push_back(spoken); }

private:
    Event next();
    void dispatch(const Event &event);
    void deliver(const Event &event);
    void boxClosed(int box);
    void readScheme();
    WindowPeer *shownOf(const Window &window) const;
    void forgetPictures();
    void flushAnnouncements();

    struct Box {
        int id;
        Text text;
    };

    Page &m_page;
    int m_nextId = 1;
    std::array<Rgb, 4> m_scheme{};
    std::vector<std::unique_ptr<WindowPeer>> m_windows;
    // Every event goes through it: a window closed while one of its events was being handled
    // is destroyed once it has been.
    Dispatcher m_dispatcher;
    // Who handles an id's events.
    std::map<int, WindowPeer *> m_targets;
    // The box on the screen first, then those waiting for it.
    std::deque<Box> m_boxes;
    std::vector<std::pair<std::weak_ptr<const Bitmap>, int>> m_pictures;
    std::vector<Text> m_announcements;
    bool m_ending = false;
};

} // namespace ui::web
