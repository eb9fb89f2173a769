#pragma once

#include "color.h"
#include "picture.h"
#include "text.h"

#include <functional>
#include <string>

namespace ui {

constexpr int twipsPerPixel = 15;

struct TwipsPoint {
    int x = 0;
    int y = 0;
};

struct TwipsRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class Align { Left, Right, Center };

// The design face "ＭＳ Ｐゴシック" at 12, 14.25 and 15.75 pt, or the window's default font.
enum class FontSize { Default, Pt12, Pt1425, Pt1575 };

// The em height in pixels at 96 dots per inch: 12 pt is 16 px, 14.25 pt 19 px, 15.75 pt 21 px;
// the window's default font is the usual 9 pt.
constexpr int emPixels(FontSize size) {
    switch (size) {
    case FontSize::Pt12:
        return 16;
    case FontSize::Pt1425:
        return 19;
    case FontSize::Pt1575:
        return 21;
    case FontSize::Default:
        break;
    }
    return 12;
}

// A front end attaches one to each control it shows; the control calls it after any property
// a player could see has changed.
class Peer {
public:
    virtual ~Peer() = default;
    virtual void changed() = 0;
};

// What every control has: the name it was designed with, its place in twips, and for screen
// readers where it stands, for a control whose caption alone does not say so.
class Control {
public:
    enum class Kind { Label, CommandButton, PictureBox, Line };

    Control(Kind kind, std::string name, TwipsRect place);
    virtual ~Control() = default;
    Control(const Control &) = delete;
    Control &operator=(const Control &) = delete;

    Kind kind() const { return m_kind; }
    const std::string &name() const { return m_name; }
    TwipsRect place() const { return m_place; }

    const Text &accessibleName() const { return m_accessibleName; }
    void setAccessibleName(Text name) { m_accessibleName = std::move(name); }
    // What a screen reader adds after the name, for a control whose visible text alone does not
    // say what it does (a stake button shows only its horse's number).
    const Text &accessibleDescription() const { return m_accessibleDescription; }
    void setAccessibleDescription(Text description) {
        m_accessibleDescription = std::move(description);
    }
    // Decoration, such as the turf, that screen readers pass over.
    bool isDecoration() const { return m_decoration; }
    void setDecoration(bool decoration) { m_decoration = decoration; }

    Peer *peer() const { return m_peer; }
    void setPeer(Peer *peer) { m_peer = peer; }

protected:
    void changed() const;

private:
    Kind m_kind;
    std::string m_name;
    TwipsRect m_place;
    Text m_accessibleName;
    Text m_accessibleDescription;
    bool m_decoration = false;
    Peer *m_peer = nullptr;
};

// A caption on an opaque or transparent box, optionally with a sunken edge. The caption wraps
// within the fixed width; Japanese text may break between any two characters.
class Label final : public Control {
public:
    Label(std::string name, TwipsRect place, FontSize font, Text caption, Color back, Color fore);

    FontSize font() const { return m_font; }
    const Text &caption() const { return m_caption; }
    void setCaption(Text caption);
    // What a screen reader says: the caption after where the label stands and before its unit,
    // or where it stands alone while the label is empty, so a blank cell still says which one it
    // is.
    Text spokenText() const;
    // The word after a number that a neighbouring caption shows ("point").
    const Text &accessibleUnit() const { return m_accessibleUnit; }
    void setAccessibleUnit(Text unit) { m_accessibleUnit = std::move(unit); }
    // As designed or set; the window resolves them on the scheme (Window::shownColors()).
    Color backColor() const { return m_backColor; }
    void setBackColor(Color color);
    Color foreColor() const { return m_foreColor; }
    void setForeColor(Color color);

    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    Align alignment() const { return m_align; }
    void setAlignment(Align align) { m_align = align; }
    // Spreads the wrapped caption over this many equal lines instead of the font's own
    // spacing; 0 keeps the font's spacing.
    int fittedLines() const { return m_fittedLines; }
    void setFittedLines(int lines) { m_fittedLines = lines; }
    // A screen reader tells of every change of the caption, wherever the focus is: for the few
    // labels whose change is the news, not for every cell a new race fills.
    bool isLive() const { return m_live; }
    void setLive(bool live) { m_live = live; }
    // What a screen reader announces after a change: the spoken text of a live label, nothing
    // for any other, nor for one just emptied (a board cleared for the next race is no news).
    Text announcement() const;
    // Announced when the window opens as well: where the game stands.
    bool isSaidOnOpening() const { return m_saidOnOpening; }
    void setSaidOnOpening(bool said) { m_saidOnOpening = said; }

private:
    FontSize m_font;
    Text m_caption;
    Color m_backColor;
    Color m_foreColor;
    bool m_opaque = true;
    bool m_bordered = false;
    Align m_align = Align::Left;
    int m_fittedLines = 0;
    Text m_accessibleUnit;
    bool m_live = false;
    bool m_saidOnOpening = false;
};

// Announcements that come together are said as one, in this order, with this between them, in
// the player's language.
Text announcementSeparator();

// A push button. click() is what the desktop delivers on a mouse click, or on Space or Enter
// while the button has the focus: a disabled button ignores it.
class CommandButton final : public Control {
public:
    CommandButton(std::string name, TwipsRect place, FontSize font, Text caption);

    FontSize font() const { return m_font; }
    const Text &caption() const { return m_caption; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // The dialog's button that Enter presses wherever the focus is, and Esc too.
    bool isDefault() const { return m_default; }
    void setDefault(bool isDefault) { m_default = isDefault; }
    bool isCancel() const { return m_cancel; }
    void setCancel(bool isCancel) { m_cancel = isCancel; }

    void click();
    std::function<void()> onClick;

private:
    FontSize m_font;
    Text m_caption;
    bool m_enabled = true;
    bool m_default = false;
    bool m_cancel = false;
};

class PictureBox final : public Control {
public:
    PictureBox(std::string name, TwipsRect place, Picture picture);

    const Picture &picture() const { return m_picture; }
    void setPicture(Picture picture);
    // Left edge in twips, single precision; front ends draw it at the nearest whole pixel.
    float left() const { return m_left; }
    void setLeft(float twips);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // A sunken edge two pixels wide; the picture keeps its size inside it.
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }

private:
    Picture m_picture;
    float m_left;
    bool m_visible = true;
    bool m_bordered = false;
};

// A one-pixel solid line, horizontal or vertical.
class Line final : public Control {
public:
    Line(std::string name, TwipsPoint from, TwipsPoint to, Color color);

    TwipsPoint from() const { return m_from; }
    TwipsPoint to() const { return m_to; }
    Color color() const { return m_color; }
    void setColor(Color color);

private:
    TwipsPoint m_from;
    TwipsPoint m_to;
    Color m_color;
};

// A window timer. The front end ticks it on its period while it is enabled.
class Timer {
public:
    Timer(std::string name, int intervalMs);
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    const std::string &name() const { return m_name; }
    int interval() const { return m_interval; }
    // The period it ticks at: requests below 10 ms are served at 10 ms, as the desktop timers
    // this game was made for do; a race then lasts about eight seconds and the gallop can be seen.
    int period() const;
    bool enabled() const { return m_enabled; }
    // Switching on a running timer leaves its period alone, as does switching off a stopped
    // one: the peer hears only of real changes.
    void setEnabled(bool enabled);

    // A tick the desktop delivers; one that was already on its way when the timer was
    // switched off is dropped.
    void tick();
    std::function<void()> onTick;

    Peer *peer() const { return m_peer; }
    void setPeer(Peer *peer) { m_peer = peer; }

private:
    std::string m_name;
    int m_interval;
    bool m_enabled = false;
    Peer *m_peer = nullptr;
};

// A command on the menu bar itself: no drop-down, no shortcut, no access key.
class MenuEntry {
public:
    MenuEntry(std::string name, Text caption);
    MenuEntry(const MenuEntry &) = delete;
    MenuEntry &operator=(const MenuEntry &) = delete;

    const std::string &name() const { return m_name; }
    const Text &caption() const { return m_caption; }

    void click();
    std::function<void()> onClick;

private:
    std::string m_name;
    Text m_caption;
};

} // namespace ui
