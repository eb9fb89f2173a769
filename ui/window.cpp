#include "window.h"

#include "desktop.h"

#include <algorithm>

namespace ui {

Window::Window(Desktop &desktop, std::string name, Style style, int clientWidthTwips,
               int clientHeightTwips)
    : m_desktop(desktop)
    , m_name(std::move(name))
    , m_style(style)
    , m_clientWidth(clientWidthTwips)
    , m_clientHeight(clientHeightTwips)
    , m_background(desktop.systemColor(SystemColor::ButtonFace)) {}

// A window never goes while something still shows it.
Window::~Window() {
    if (m_open)
        m_desktop.close(*this);
}

void Window::setCaption(Text caption) {
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    if (m_peer)
        m_peer->changed();
}

void Window::closed() {
    if (!m_open)
        return;
    m_open = false;
    Form_Unload();
}

Timer *Window::addTimer(std::string name, int intervalMs) {
    m_ownTimers.push_back(std::make_unique<Timer>(std::move(name), intervalMs));
    m_timers.push_back(m_ownTimers.back().get());
    return m_timers.back();
}

MenuEntry *Window::addMenuEntry(std::string name, Text caption) {
    m_ownMenu.push_back(std::make_unique<MenuEntry>(std::move(name), std::move(caption)));
    m_menu.push_back(m_ownMenu.back().get());
    return m_menu.back();
}

void Window::raise(Control *control) {
    const auto at = std::find(m_stack.begin(), m_stack.end(), control);
    if (at != m_stack.end())
        std::rotate(at, at + 1, m_stack.end());
}

} // namespace ui
