#include "web_desktop.h"

#include "identity.h"
#include "window_peer.h"

#include <algorithm>

namespace ui::web {

namespace {

// Each box waiting behind another is one more level of handlers on the stack that the wait
// saves and restores; a handler that asks for a box on every tick would pile them up without
// end, so past a few more are refused.
constexpr std::size_t mostBoxes = 4;

constexpr std::array<SystemColor, 4> schemeColors{SystemColor::HighlightText,
                                                  SystemColor::ButtonFace, SystemColor::ButtonText,
                                                  SystemColor::WindowText};

std::size_t indexOf(SystemColor color) {
    return static_cast<std::size_t>(std::find(schemeColors.begin(), schemeColors.end(), color) -
                                    schemeColors.begin());
}

} // namespace

WebDesktop::WebDesktop(Page &page)
    : m_page(page) {
    readScheme();
}

WebDesktop::~WebDesktop() = default;

Rgb WebDesktop::systemColor(SystemColor color) const {
    return m_scheme[indexOf(color)];
}

void WebDesktop::readScheme() {
    for (SystemColor color : schemeColors)
        m_scheme[indexOf(color)] = m_page.systemColor(color);
}

void WebDesktop::message(Window &, const Text &text) {
    if (m_ending || m_boxes.size() >= mostBoxes)
        return;
    const int id = newId();
    m_boxes.push_back({id, text});
    // What the event that opens the box changed is said in the box, where readers still hear.
    if (m_boxes.size() == 1) {
        m_page.showBox(id, applicationTitle, text);
        flushAnnouncements();
    }
    const auto open = [this, id] {
        return std::any_of(m_boxes.begin(), m_boxes.end(),
                           [id](const Box &box) { return box.id == id; });
    };
    while (!m_ending && open())
        dispatch(next());
}

void WebDesktop::beep() {
    m_page.beep();
}

void WebDesktop::endProgram() {
    if (m_ending)
        return;
    m_ending = true;
    for (const auto &shown : m_windows)
        shown->stopTimers();
    if (!m_boxes.empty())
        m_page.hideBox(m_boxes.front().id);
    m_boxes.clear();
}

void WebDesktop::show(Window &window) {
    if (WindowPeer *shown = shownOf(window)) {
        shown->raise();
        return;
    }
    m_windows.push_back(std::make_unique<WindowPeer>(*this, window));
    window.opened();
}

// The window's elements go at once; the object that showed them may be on the stack of the
// event that closed it, and goes once that event has been handled.
void WebDesktop::close(Window &window) {
    const auto found =
        std::find_if(m_windows.begin(), m_windows.end(),
                     [&window](const auto &shown) { return &shown->window() == &window; });
    if (found != m_windows.end()) {
        WindowPeer *shown = found->get();
        std::erase_if(m_targets, [shown](const auto &target) { return target.second == shown; });
        shown->detach();
        m_dispatcher.retire(std::move(*found));
        m_windows.erase(found);
        forgetPictures();
    }
    window.closed();
}

void WebDesktop::play(const std::function<std::unique_ptr<Game>()> &start) {
    m_ending = false;
    readScheme();
    std::unique_ptr<Game> game = start();
    while (!m_ending)
        m_dispatcher.run([this] { dispatch(next()); });
    game.reset();
    m_announcements.clear();
    forgetPictures();
}

void WebDesktop::awaitNewGame() {
    m_page.showEndNotice(true);
    while (m_page.nextEvent().kind != EventKind::NewGame) {
    }
    m_page.showEndNotice(false);
}

void WebDesktop::registerTarget(int id, WindowPeer &window) {
    m_targets[id] = &window;
}

int WebDesktop::pictureId(const Picture &picture) {
    if (!picture)
        return 0;
    for (const auto &[known, id] : m_pictures) {
        if (!known.owner_before(picture) && !picture.owner_before(known))
            return id;
    }
    const int id = newId();
    m_page.definePicture(id, *picture);
    m_pictures.emplace_back(picture, id);
    return id;
}

void WebDesktop::forgetPictures() {
    std::erase_if(m_pictures, [this](const auto &entry) {
        if (!entry.first.expired())
            return false;
        m_page.forgetPicture(entry.second);
        return true;
    });
}

void WebDesktop::flushAnnouncements() {
    if (m_announcements.empty())
        return;
    Text spoken;
    for (const Text &part : m_announcements)
        spoken += (spoken.empty() ? Text{} : announcementSeparator()) + part;
    m_announcements.clear();
    m_page.announce(spoken);
}

// Readers hear what the last event changed before the program waits for the next one, and Tab
// goes where the last event's enabled and shown controls let it.
Event WebDesktop::next() {
    for (const auto &shown : m_windows)
        shown->sendTabSteps();
    flushAnnouncements();
    return m_page.nextEvent();
}

void WebDesktop::dispatch(const Event &event) {
    if (m_ending)
        return;
    switch (event.kind) {
    case EventKind::Tick:
        deliver(event);
        break;
    case EventKind::BoxClosed:
        boxClosed(event.target);
        break;
    case EventKind::SchemeChanged:
        readScheme();
        for (const auto &shown : m_windows)
            shown->schemeChanged();
        break;
    case EventKind::Click:
    case EventKind::MenuClick:
    case EventKind::CloseWindow:
        // A box is modal: what the player did elsewhere while it was open, or before the next
        // one showed, changes nothing.
        if (m_boxes.empty())
            deliver(event);
        break;
    case EventKind::NewGame:
        break;
    }
}

// An event for a window that has gone finds no target and is dropped.
void WebDesktop::deliver(const Event &event) {
    if (const auto found = m_targets.find(event.target); found != m_targets.end())
        found->second->deliver(event);
}

void WebDesktop::boxClosed(int box) {
    if (m_boxes.empty() || m_boxes.front().id != box)
        return;
    m_boxes.pop_front();
    if (!m_boxes.empty())
        m_page.showBox(m_boxes.front().id, applicationTitle, m_boxes.front().text);
}

WindowPeer *WebDesktop::shownOf(const Window &window) const {
    for (const auto &shown : m_windows) {
        if (&shown->window() == &window)
            return shown.get();
    }
    return nullptr;
}

} // namespace ui::web
