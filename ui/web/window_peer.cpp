#include "window_peer.h"

#include "web_desktop.h"

namespace ui::web {

// Each peer keeps what it last sent, so the page hears only of real changes.
class WindowPeer::ControlPeer : public Peer {
public:
    // Takes an id but does not attach yet: create() attaches once the element exists, so no change
    // can reach the page for an element it does not have.
    ControlPeer(WindowPeer &shown, Control &control)
        : m_shown(shown)
        , m_control(control)
        , m_id(shown.desktop().newId()) {}
    // The control outlives its peer, so it must let go of the pointer before the peer is gone.
    ~ControlPeer() override { m_control.setPeer(nullptr); }

    int id() const { return m_id; }
    Control &control() const { return m_control; }
    // Makes the element and attaches the peer.
    virtual void create() = 0;
    virtual void schemeChanged() {}

protected:
    Page &page() const { return m_shown.page(); }

    WindowPeer &m_shown;
    Control &m_control;
    int m_id;
};

namespace {

class LabelPeer final : public WindowPeer::ControlPeer {
public:
    using ControlPeer::ControlPeer;

    // The first render is silent: what a label says when its window opens is no news.
    void create() override {
        const Label &label = this->label();
        LabelLook look;
        look.place = pixelRect(label.place());
        look.font = label.font();
        look.align = label.alignment();
        look.bordered = label.isBordered();
        look.opaque = label.isOpaque();
        look.fittedLines = label.fittedLines();
        look.decoration = label.isDecoration();
        page().addLabel(m_shown.id(), m_id, label.name(), look);
        m_control.setPeer(this);
        render(false);
    }
    void changed() override { render(true); }
    void schemeChanged() override { render(false); }

private:
    // The cast holds because build() picks the peer by the control's kind.
    const Label &label() const { return static_cast<const Label &>(m_control); }

    // The browser resolves a scheme colour itself; where the readability rule picked another
    // colour than the design's, the page gets that colour as it is.
    void render(bool announce) {
        const Label &label = this->label();
        const Window &window = m_shown.window();
        const Window::LabelColors shown = window.shownColors(label);
        const std::string back = label.isOpaque() ? cssOf(label.backColor()) : "transparent";
        const std::string text = shown.text == window.resolve(label.foreColor())
                                     ? cssOf(label.foreColor())
                                     : cssOf(shown.text);
        const Text spoken = label.spokenText();
        // All four values count, so a change of colour alone is sent too, though it is not
        // announced below.
        if (label.caption() == m_caption && spoken == m_spoken && back == m_back && text == m_text)
            return;
        // Must come before m_spoken is overwritten, since news is what differs from the text last
        // sent. The desktop holds it back until the next flush.
        if (const Text news = label.announcement(); announce && !news.empty() && spoken != m_spoken)
            m_shown.desktop().announce(news);
        m_caption = label.caption();
        m_spoken = spoken;
        m_back = back;
        m_text = text;
        page().setLabel(m_id, m_caption, m_spoken, m_back, m_text);
    }

    Text m_caption;
    Text m_spoken;
    std::string m_back;
    std::string m_text;
};

class ButtonPeer final : public WindowPeer::ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void create() override {
        const CommandButton &button = this->button();
        page().addButton(m_shown.id(), m_id, button.name(), pixelRect(button.place()),
                         button.font(), button.caption());
        if (!button.accessibleDescription().empty())
            page().describe(m_id, button.accessibleDescription());
        m_enabled = button.enabled();
        // addButton carries no enabled state, so a button that starts disabled needs this second
        // call.
        if (!m_enabled)
            page().setButtonEnabled(m_id, false);
        m_control.setPeer(this);
    }

    // A browser drops the focus of a button it disables to the page itself.
    void changed() override {
        if (button().enabled() == m_enabled)
            return;
        m_enabled = button().enabled();
        // Asked before the button is disabled, because afterwards the browser has already dropped
        // the focus and the answer would be no. The focus moves on last, once the button is out of
        // use.
        const bool hadFocus = !m_enabled && page().hasFocus(m_id);
        page().setButtonEnabled(m_id, m_enabled);
        if (hadFocus)
            m_shown.moveFocusFrom(m_control);
    }

private:
    const CommandButton &button() const { return static_cast<const CommandButton &>(m_control); }

    bool m_enabled = true;
};

class PicturePeer final : public WindowPeer::ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void create() override {
        const PictureBox &box = this->box();
        page().addPicture(m_shown.id(), m_id, box.name(), pixelRect(box.place()), box.isBordered(),
                          box.accessibleName());
        m_control.setPeer(this);
        changed();
    }

    // A runner's step only moves it; a new picture is drawn afresh.
    void changed() override {
        const PictureBox &box = this->box();
        // A hidden box asks for no picture id, so its picture is not sent to the page until the
        // box is shown.
        const int picture = box.isVisible() ? m_shown.desktop().pictureId(box.picture()) : 0;
        // Of the box's place, the left edge is all that is followed after create().
        const int left = shownRect(box).x;
        if (picture == m_picture && left == m_left && box.isVisible() == m_visible)
            return;
        m_picture = picture;
        m_left = left;
        m_visible = box.isVisible();
        page().showPicture(m_id, m_picture, m_left, m_visible);
    }

private:
    const PictureBox &box() const { return static_cast<const PictureBox &>(m_control); }

    // No picture has this id: pictureId gives 0 for none and counts up from 1 otherwise. The first
    // changed() therefore always sends, even for a hidden box at left 0, whose other values match
    // these defaults.
    int m_picture = -1;
    int m_left = 0;
    bool m_visible = false;
};

class LinePeer final : public WindowPeer::ControlPeer {
public:
    using ControlPeer::ControlPeer;

    void create() override {
        const Line &line = this->line();
        // The line's place is sent here once; changed() follows its colour alone.
        page().addLine(m_shown.id(), m_id, line.name(), shownRect(line));
        m_control.setPeer(this);
        changed();
    }

    void changed() override {
        const std::string color = cssOf(line().color());
        if (color == m_color)
            return;
        m_color = color;
        page().setLineColor(m_id, m_color);
    }

private:
    const Line &line() const { return static_cast<const Line &>(m_control); }

    std::string m_color;
};

} // namespace

// The page's clock for a model timer: it runs while the timer is enabled.
class WindowPeer::TimerPeer final : public Peer {
public:
    TimerPeer(WindowPeer &shown, Timer &timer)
        : m_shown(shown)
        , m_timer(timer)
        , m_id(shown.desktop().newId()) {
        // Attaching alone would miss a timer that was enabled before the window was shown, so
        // changed() is called by hand to start its clock.
        m_timer.setPeer(this);
        changed();
    }
    ~TimerPeer() override {
        stop();
        m_timer.setPeer(nullptr);
    }

    int id() const { return m_id; }
    Timer &timer() const { return m_timer; }

    void changed() override {
        // The page's clock is touched when enabled flips and not otherwise; the period is read as
        // the clock starts.
        if (m_timer.enabled() == m_running)
            return;
        if (m_timer.enabled()) {
            m_shown.page().startTimer(m_id, m_timer.period());
            m_running = true;
        } else {
            stop();
        }
    }
    // May be called repeatedly: m_running keeps a clock from being stopped twice when the
    // program's end, a disabled timer and the destructor each ask for it.
    void stop() {
        if (m_running)
            m_shown.page().stopTimer(m_id);
        m_running = false;
    }

private:
    WindowPeer &m_shown;
    Timer &m_timer;
    int m_id;
    bool m_running = false;
};

WindowPeer::WindowPeer(WebDesktop &desktop, Window &window)
    : m_desktop(desktop)
    , m_window(window)
    , m_id(desktop.newId()) {
    build();
}

WindowPeer::~WindowPeer() {
    // Does nothing if the desktop's close() has detached the window already.
    detach();
}

// Timers first: once a window goes, nothing of it ticks again.
void WindowPeer::detach() {
    if (m_detached)
        return;
    // Set first, so a second call returns at once. The model window must still exist here, as its
    // controls, its timers and the window itself are told to forget their peers.
    m_detached = true;
    m_timers.clear();
    m_peers.clear();
    m_window.setPeer(nullptr);
    page().closeWindow(m_id);
}

Page &WindowPeer::page() const {
    return m_desktop.page();
}

// Returns the id so that build() can also file a button under it. The id is read before the peer
// is moved into m_peers, which owns it from then on.
int WindowPeer::add(std::unique_ptr<ControlPeer> peer) {
    const int id = peer->id();
    m_ids[&peer->control()] = id;
    m_desktop.registerTarget(id, *this);
    peer->create();
    m_peers.push_back(std::move(peer));
    return id;
}

// Creation order is stacking order, so the elements are made bottom first.
void WindowPeer::build() {
    Page &page = this->page();
    m_desktop.registerTarget(m_id, *this);
    page.openWindow(m_id, m_window.name(), m_window.style(), pixels(m_window.clientWidth()),
                    pixels(m_window.clientHeight()));
    page.setWindowBackground(m_id, cssOf(m_window.background()));
    if (m_window.icon())
        page.setWindowIcon(m_id, m_desktop.pictureId(m_window.icon()));
    for (MenuEntry *entry : m_window.menu()) {
        const int id = m_desktop.newId();
        m_menu[id] = entry;
        m_desktop.registerTarget(id, *this);
        page.addMenuEntry(m_id, id, entry->name(), entry->caption());
    }
    m_window.setPeer(this);
    changed();
    if (!m_window.accessibleDescription().empty())
        page.describe(m_id, m_window.accessibleDescription());

    for (Control *control : m_window.controls()) {
        switch (control->kind()) {
        case Control::Kind::Label:
            add(std::make_unique<LabelPeer>(*this, *control));
            break;
        case Control::Kind::CommandButton:
            m_buttons[add(std::make_unique<ButtonPeer>(*this, *control))] =
                static_cast<CommandButton *>(control);
            break;
        case Control::Kind::PictureBox:
            add(std::make_unique<PicturePeer>(*this, *control));
            break;
        case Control::Kind::Line:
            add(std::make_unique<LinePeer>(*this, *control));
            break;
        }
    }
    page.setWindowButtons(m_id, idOf(m_window.defaultButton()), idOf(m_window.cancelButton()));
    sendTabSteps();
    sendArrangements();

    for (Timer *timer : m_window.timers()) {
        m_timers.push_back(std::make_unique<TimerPeer>(*this, *timer));
        m_timerIds[m_timers.back()->id()] = timer;
        m_desktop.registerTarget(m_timers.back()->id(), *this);
    }
    focusFirst();
    if (const Text said = m_window.openingAnnouncement(); !said.empty())
        m_desktop.announce(said);
}

void WindowPeer::sendArrangements() {
    Page &page = this->page();
    for (const Arrangement &arrangement : m_window.arrangements()) {
        page.addArrangement(m_id, arrangement);
        for (const auto &[control, id] : m_ids) {
            if (const auto place = arrangedPlace(arrangement, *control))
                page.arrange(id, arrangement.shape, *place);
        }
        for (const auto &[id, entry] : m_menu) {
            if (const auto place = arrangedPlace(arrangement, *entry))
                page.arrange(id, arrangement.shape, *place);
        }
    }
}

void WindowPeer::changed() {
    page().setWindowCaption(m_id, m_window.caption());
}

// A handler called from here may close this very window, which detaches the peer while it is still
// on the stack; so nothing is touched after the call returns.
void WindowPeer::deliver(const Event &event) {
    switch (event.kind) {
    case EventKind::Click:
        if (const auto found = m_buttons.find(event.target); found != m_buttons.end())
            found->second->click();
        break;
    case EventKind::MenuClick:
        if (const auto found = m_menu.find(event.target); found != m_menu.end())
            found->second->click();
        break;
    case EventKind::Tick:
        if (const auto found = m_timerIds.find(event.target); found != m_timerIds.end())
            found->second->tick();
        break;
    case EventKind::CloseWindow:
        if (event.target == m_id)
            m_desktop.close(m_window);
        break;
    // The desktop deals with these itself and passes none of them to a window.
    case EventKind::BoxClosed:
    case EventKind::SchemeChanged:
    case EventKind::NewGame:
        break;
    }
}

void WindowPeer::schemeChanged() {
    // Peers other than the labels' inherit an empty schemeChanged().
    for (const auto &peer : m_peers)
        peer->schemeChanged();
}

void WindowPeer::focusFirst() {
    if (Control *first = m_window.nextInTabOrder(nullptr))
        page().focus(idOf(first));
}

void WindowPeer::raise() {
    // With no control able to take the focus, idOf gets null and the page gets 0.
    page().raiseWindow(m_id, idOf(m_window.nextInTabOrder(nullptr)));
}

// Past the last stop a dialog comes round to the first; the main window lets the browser go on
// to the page around it.
void WindowPeer::sendTabSteps() {
    if (m_detached)
        return;
    const bool comeRound = m_window.style() == Window::Style::FixedDialog;
    std::vector<TabStep> steps;
    // Worked out afresh each time, since enabling or hiding a control changes its neighbours'
    // steps. In a dialog with stops 5, 6 and 7, Tab from 7 leads to 5; in the main window the step
    // past 7 is 0.
    for (const Control *control : m_window.tabOrder())
        steps.push_back({idOf(control), idOf(m_window.nextInTabOrder(control, true, comeRound)),
                         idOf(m_window.nextInTabOrder(control, false, comeRound))});
    if (steps == m_tabSteps)
        return;
    m_tabSteps = std::move(steps);
    page().setTabSteps(m_id, m_tabSteps);
}

int WindowPeer::idOf(const Control *control) const {
    // 0 is free to mean none because the desktop's ids start at 1. A null control is never in the
    // map and gives 0 as well.
    const auto found = m_ids.find(control);
    return found == m_ids.end() ? 0 : found->second;
}

void WindowPeer::moveFocusFrom(const Control &control) {
    if (Control *next = m_window.nextInTabOrder(&control))
        page().focus(idOf(next));
}

void WindowPeer::stopTimers() {
    // Stops the page's clocks but leaves the model timers and their peers attached, for the
    // handler that ended the program is still running.
    for (const auto &timer : m_timers)
        timer->stop();
}

} // namespace ui::web
