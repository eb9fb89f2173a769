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

// The browser front end: every model window drawn into the page, and the page's events handed
// to the game one at a time as the browser delivers them. Nothing waits: a message box is shown
// and its answer comes with the event of its OK.
class WebDesktop final : public Desktop {
public:
    explicit WebDesktop(Page &page);
    ~WebDesktop() override;
    WebDesktop(const WebDesktop &) = delete;
    WebDesktop &operator=(const WebDesktop &) = delete;

    Rgb systemColor(SystemColor color) const override;
    // A box asked for while another is open waits behind it; each is answered once its own box
    // has been closed. Past a few boxes open or waiting, more are refused and answered at once.
    void message(Window &owner, const Text &text, std::function<void()> answered) override;
    void beep() override;
    // Stops the timers and takes the boxes down at once, unanswered; the game goes when the
    // running handler has returned.
    void endProgram() override;
    void show(Window &window) override;
    void close(Window &window) override;

    // Starts a game made by `makeGame`. Once it has ended it is destroyed, every window it
    // showed gone, and the page shows the notice whose button starts another one.
    void start(std::function<std::unique_ptr<Game>()> makeGame);
    // Whether a game is on, rather than the notice that it has ended.
    bool playing() const { return m_game != nullptr; }
    // One event of the page, as the browser delivers it.
    void handle(const Event &event);

    // The id of a shown control, window, timer or menu entry: what the page knows it by.
    int newId() { return m_nextId++; }
    void registerTarget(int id, WindowPeer &window);
    // The page's id of a picture, sent to it on first use.
    int pictureId(const Picture &picture);
    Page &page() { return m_page; }
    // Readers hear of it once the running event has been handled.
    void announce(const Text &spoken) { m_announcements.push_back(spoken); }

private:
    void begin();
    void dispatch(const Event &event);
    void deliver(const Event &event);
    void showFirstBox();
    void boxClosed(int box);
    void handled();
    void readScheme();
    WindowPeer *shownOf(const Window &window) const;
    void forgetPictures();
    void flushAnnouncements();

    struct Box {
        int id;
        const Window *owner;
        Text text;
        std::function<void()> answered;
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
    // The box on the screen first, then those waiting for it; the id of the one on the page.
    std::deque<Box> m_boxes;
    int m_boxOnPage = 0;
    std::function<std::unique_ptr<Game>()> m_makeGame;
    std::unique_ptr<Game> m_game;
    std::vector<std::pair<std::weak_ptr<const Bitmap>, int>> m_pictures;
    std::vector<Text> m_announcements;
    bool m_ending = false;
};

} // namespace ui::web
