#include "controls.h"

#include "language.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

Control::Control(Kind kind, std::string name, TwipsRect place)
    : m_kind(kind)
    , m_name(std::move(name))
    , m_place(place) {}

void Control::changed() const {
    if (m_peer)
        m_peer->changed();
}

Text announcementSeparator() {
    return tr(u"、");
}

Label::Label(std::string name, TwipsRect place, FontSize font, Text caption, Color back, Color fore)
    : Control(Kind::Label, std::move(name), place)
    , m_font(font)
    , m_caption(std::move(caption))
    , m_backColor(back)
    , m_foreColor(fore) {}

void Label::setCaption(Text caption) {
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    changed();
}

Text Label::spokenText() const {
    if (m_caption.empty())
        return accessibleName();
    Text spoken = accessibleName().empty() ? m_caption : accessibleName() + u" " + m_caption;
    if (!m_accessibleUnit.empty())
        spoken += u" " + m_accessibleUnit;
    return spoken;
}

Text Label::announcement() const {
    return m_live && !m_caption.empty() ? spokenText() : Text{};
}

void Label::setBackColor(Color color) {
    if (color == m_backColor)
        return;
    m_backColor = color;
    changed();
}

void Label::setForeColor(Color color) {
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    changed();
}

CommandButton::CommandButton(std::string name, TwipsRect place, FontSize font, Text caption)
    : Control(Kind::CommandButton, std::move(name), place)
    , m_font(font)
    , m_caption(std::move(caption)) {}

void CommandButton::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void CommandButton::click() {
    if (m_enabled && onClick)
        onClick();
}

PictureBox::PictureBox(std::string name, TwipsRect place, Picture picture)
    : Control(Kind::PictureBox, std::move(name), place)
    , m_picture(std::move(picture))
    , m_left(static_cast<float>(place.x)) {}

void PictureBox::setPicture(Picture picture) {
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    changed();
}

void PictureBox::setLeft(float twips) {
    if (twips == m_left)
        return;
    m_left = twips;
    changed();
}

void PictureBox::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    changed();
}

Line::Line(std::string name, TwipsPoint from, TwipsPoint to, Color color)
    : Control(Kind::Line, std::move(name),
              {std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x),
               std::abs(to.y - from.y)})
    , m_from(from)
    , m_to(to)
    , m_color(color) {}

void Line::setColor(Color color) {
    if (color == m_color)
        return;
    m_color = color;
    changed();
}

Timer::Timer(std::string name, int intervalMs)
    : m_name(std::move(name))
    , m_interval(intervalMs) {}

int Timer::period() const {
    constexpr int shortestPeriodMs = 10;
    return std::max(m_interval, shortestPeriodMs);
}

void Timer::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_peer)
        m_peer->changed();
}

void Timer::tick() {
    if (m_enabled && onTick)
        onTick();
}

MenuEntry::MenuEntry(std::string name, Text caption)
    : m_name(std::move(name))
    , m_caption(std::move(caption)) {}

void MenuEntry::click() {
    if (onClick)
        onClick();
}

} // namespace ui
