#include "web_desktop.h"

#include "identity.h"
#include "window_peer.h"

#include <algorithm>

namespace ui::web {

namespace {

// A handler that asked for a box on every tick would pile them up without end: past a few open
// or waiting, more are refused.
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
    m_page.listen([this](const Event &event) { handle(event); });
}

WebDesktop::~WebDesktop() = default;

Rgb WebDesktop::systemColor(SystemColor color) const {
    return m_scheme[indexOf(color)];
}

void WebDesktop::readScheme() {
    for (SystemColor color : schemeColors)
        m_scheme[indexOf(color)] = m_page.systemColor(color);
}

void WebDesktop::message(Window &owner, const Text &text, std::function<void()> answered) {
    if (m_ending)
        return;
    if (m_boxes.size() >= mostBoxes) {
        answered();
        return;
    }
    m_boxes.push_back({newId(), &owner, text, std::move(answered)});
    showFirstBox();
}

// What the event that opens the box changed is said in the box, where readers still hear.
void WebDesktop::showFirstBox() {
    if (m_boxes.empty() || m_boxes.front().id == m_boxOnPage)
        return;
    m_boxOnPage = m_boxes.front().id;
    m_page.showBox(m_boxOnPage, applicationTitle, m_boxes.front().text);
    flushAnnouncements();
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
    if (m_boxOnPage != 0)
        m_page.hideBox(m_boxOnPage);
    m_boxOnPage = 0;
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

// The window's elements go at once, and its boxes unanswered; the object that showed them may
// be on the stack of the event that closed it, and goes once that event has been handled.
void WebDesktop::close(Window &window) {
    std::erase_if(m_boxes, [&window](const Box &box) { return box.owner == &window; });
    if (m_boxOnPage != 0 && (m_boxes.empty() || m_boxes.front().id != m_boxOnPage)) {
        m_page.hideBox(m_boxOnPage);
        m_boxOnPage = 0;
        showFirstBox();
    }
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

void WebDesktop::start(std::function<std::unique_ptr<Game>()> makeGame) {
    m_makeGame = std::move(makeGame);
    begin();
}

void WebDesktop::begin() {
    m_ending = false;
    readScheme();
    m_game = m_makeGame();
    handled();
}

// Each event runs to its end; a game that ended in it goes then, and the notice shows.
void WebDesktop::handle(const Event &event) {
    if (!m_game) {
        if (event.kind == EventKind::NewGame) {
            m_page.showEndNotice(false);
            begin();
        }
        return;
    }
    m_dispatcher.run([this, &event] { dispatch(event); });
    if (!m_ending) {
        handled();
        return;
    }
    m_game.reset();
    m_announcements.clear();
    forgetPictures();
    m_page.showEndNotice(true);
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

// Readers hear what the event changed, and Tab goes where its enabled and shown controls let
// it.
void WebDesktop::handled() {
    for (const auto &shown : m_windows)
        shown->sendTabSteps();
    flushAnnouncements();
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
        // A box is modal: what the player did elsewhere while it was open changes nothing.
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

// The answer may ask for the next box, which shows after it.
void WebDesktop::boxClosed(int box) {
    if (m_boxes.empty() || m_boxes.front().id != box)
        return;
    const std::function<void()> answered = std::move(m_boxes.front().answered);
    m_boxes.pop_front();
    m_boxOnPage = 0;
    answered();
    showFirstBox();
}

WindowPeer *WebDesktop::shownOf(const Window &window) const {
    for (const auto &shown : m_windows) {
        if (&shown->window() == &window)
            return shown.get();
    }
    return nullptr;
}

} // namespace ui::web
