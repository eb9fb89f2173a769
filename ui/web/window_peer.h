#pragma once

#include "page.h"
#include "window.h"

#include <map>
#include <memory>
#include <vector>

namespace ui::web {

class WebDesktop;

// A model window while the page shows it: the elements of its controls, the peers that keep
// them up to date, and the ids the page sends its events by.
class WindowPeer final : public Peer {
public:
    WindowPeer(WebDesktop &desktop, Window &window);
    ~WindowPeer() override;
    WindowPeer(const WindowPeer &) = delete;
    WindowPeer &operator=(const WindowPeer &) = delete;

    // Detaches every peer and takes the elements off the page; the window's events are dropped
    // from then on. The object itself may still be on the stack of the event that closed it.
    void detach();

    Window &window() const { return m_window; }
    int id() const { return m_id; }
    WebDesktop &desktop() const { return m_desktop; }
    Page &page() const;

    // The caption changed.
    void changed() override;
    // A click, menu click or tick for one of this window's ids.
    void deliver(const Event &event);
    // Redraws what depends on the scheme: the readable text colour follows it.
    void schemeChanged();
    // The first control of the focus order that can take the focus gets it.
    void focusFirst();
    // Brings the window to the front, with the focus in it.
    void raise();
    // Tells the page where Tab goes from each control, when that has changed: after every event.
    void sendTabSteps();
    // The page's id of one of this window's controls, or 0.
    int idOf(const Control *control) const;
    // Moves the focus on from a control that can no longer take it, as a desktop does.
    void moveFocusFrom(const Control &control);

    // Stops the clocks, for the end of the program.
    void stopTimers();

    class ControlPeer;
    class TimerPeer;

private:
    void build();
    // The window's other arrangements, each control's place in them.
    void sendArrangements();
    int add(std::unique_ptr<ControlPeer> peer);

    WebDesktop &m_desktop;
    Window &m_window;
    int m_id;
    std::vector<std::unique_ptr<ControlPeer>> m_peers;
    std::vector<std::unique_ptr<TimerPeer>> m_timers;
    std::map<const Control *, int> m_ids;
    std::map<int, CommandButton *> m_buttons;
    std::map<int, MenuEntry *> m_menu;
    std::map<int, Timer *> m_timerIds;
    std::vector<TabStep> m_tabSteps;
    bool m_detached = false;
};

} // namespace ui::web
