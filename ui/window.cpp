#include "window.h"

#include "desktop.h"
#include "scheme.h"

#include <algorithm>

namespace ui {

Window::Window(Desktop &desktop, std::string name, Style style, int clientWidthTwips,
               int clientHeightTwips)
    : m_desktop(desktop)
    , m_name(std::move(name))
    , m_style(style)
    , m_clientWidth(clientWidthTwips)
    , m_clientHeight(clientHeightTwips)
    , m_background(SystemColor::ButtonFace) {}

// A window never goes while something still shows it.
Window::~Window() {
    // The derived part is already destroyed here, so a closed() reached through this call runs the
    // empty closing() of this class, not an override.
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

Text Window::openingAnnouncement() const {
    Text said;
    for (const Control *control : m_stack) {
        if (control->kind() != Control::Kind::Label)
            continue;
        const auto &label = static_cast<const Label &>(*control);
        if (!label.isSaidOnOpening())
            continue;
        if (!said.empty())
            said += announcementSeparator();
        said += label.spokenText();
    }
    return said;
}

void Window::closed() {
    if (!m_open)
        return;
    // Cleared before the hook runs, so closing() sees the window as not open and a repeated
    // closed() returns early: one hook call per opening.
    m_open = false;
    closing();
}

Rgb Window::resolve(Color color) const {
    return color.isSystem() ? m_desktop.systemColor(color.system()) : color.fixed();
}

Window::LabelColors Window::shownColors(const Label &label) const {
    const Color ground = label.isOpaque() ? label.backColor() : m_background;
    const Rgb groundNow = resolve(ground);
    // A fixed ground has no paired system text colour, so the ground itself is passed in its
    // place.
    const Rgb paired = ground.isSystem() ? resolve(pairedText(ground.system())) : groundNow;
    return {groundNow,
            readableText(label.foreColor(), resolve(label.foreColor()), ground, groundNow, paired)};
}

bool Window::canTakeFocus(const Control &control) {
    switch (control.kind()) {
    case Control::Kind::CommandButton:
        return static_cast<const CommandButton &>(control).enabled();
    case Control::Kind::PictureBox:
        return static_cast<const PictureBox &>(control).isVisible();
    case Control::Kind::Label:
    case Control::Kind::Line:
        break;
    }
    return false;
}

Control *Window::nextInTabOrder(const Control *from, bool forward, bool comeRound) const {
    const int count = static_cast<int>(m_tabOrder.size());
    const auto found = std::find(m_tabOrder.begin(), m_tabOrder.end(), from);
    // From outside the order, start one step beyond either end: the first step then lands on index
    // 0 going forward, or on count - 1 going back.
    const int at = found == m_tabOrder.end() ? (forward ? -1 : count)
                                             : static_cast<int>(found - m_tabOrder.begin());
    // Running up to count itself tries `from` last, so when coming round a sole focusable control
    // is returned again.
    for (int step = 1; step <= count; ++step) {
        const int unwrapped = at + (forward ? step : -step);
        if (!comeRound && (unwrapped < 0 || unwrapped >= count))
            return nullptr;
        // The remainder of a negative number is negative in C++, hence the added count: with 4
        // controls, going back from 0 gives -1, then 3.
        const int i = (unwrapped % count + count) % count;
        if (canTakeFocus(*m_tabOrder[i]))
            return m_tabOrder[i];
    }
    return nullptr;
}

namespace {

// Takes the lowest match in stacking order, enabled or not.
CommandButton *firstButton(const std::vector<Control *> &controls,
                           bool (CommandButton::*role)() const) {
    for (Control *control : controls) {
        if (control->kind() != Control::Kind::CommandButton)
            continue;
        auto *button = static_cast<CommandButton *>(control);
        if ((button->*role)())
            return button;
    }
    return nullptr;
}

} // namespace

CommandButton *Window::defaultButton() const {
    return firstButton(m_stack, &CommandButton::isDefault);
}

CommandButton *Window::cancelButton() const {
    return firstButton(m_stack, &CommandButton::isCancel);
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
    // Moves the control to the end and keeps the order of the rest: raising B in A B C D gives A C
    // D B.
    if (at != m_stack.end())
        std::rotate(at, at + 1, m_stack.end());
}

} // namespace ui
