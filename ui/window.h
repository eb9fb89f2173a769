#pragma once

#include "arrangement.h"
#include "controls.h"

#include <memory>
#include <vector>

namespace ui {

class Desktop;

// A window as designed: its frame, its controls in stacking order, its timers and menu. A
// front end shows it through Desktop::show() and reports the player closing it.
class Window {
public:
    // A main window has a minimize box, a taskbar button and a menu bar; a fixed dialog has
    // only the close box, no title-bar icon and no taskbar button.
    enum class Style { Main, FixedDialog };

    Window(Desktop &desktop, std::string name, Style style, int clientWidthTwips,
           int clientHeightTwips);
    virtual ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    const std::string &name() const { return m_name; }
    Style style() const { return m_style; }
    int clientWidth() const { return m_clientWidth; }
    int clientHeight() const { return m_clientHeight; }
    const Text &caption() const { return m_caption; }
    void setCaption(Text caption);
    // What a screen reader reads when the window opens, beyond its caption: a dialog's text.
    const Text &accessibleDescription() const { return m_accessibleDescription; }
    void setAccessibleDescription(Text description) {
        m_accessibleDescription = std::move(description);
    }
    // What a screen reader announces as the window opens: its labels said on opening, in
    // stacking order; empty for a window without any.
    Text openingAnnouncement() const;
    Color background() const { return m_background; }
    // A colour of the design on the desktop's scheme as it is now.
    Rgb resolve(Color color) const;
    // What one of this window's labels shows now: its box, or the window's background under a
    // transparent one, and its caption in a colour that stays readable on it.
    struct LabelColors {
        Rgb back;
        Rgb text;
    };
    LabelColors shownColors(const Label &label) const;
    // The title-bar and taskbar icon; none for a dialog.
    const Picture &icon() const { return m_icon; }
    // Where the client area's top-left corner first stands on the screen, for a desktop that
    // lets the program place its windows.
    TwipsPoint screenPosition() const { return m_screenPosition; }

    // Bottom first: a control later in the list lies above the earlier ones.
    const std::vector<Control *> &controls() const { return m_stack; }
    // Only these take the focus, in this order; the first enabled one has it when the window
    // opens.
    const std::vector<Control *> &tabOrder() const { return m_tabOrder; }
    // An enabled button or a shown picture box.
    static bool canTakeFocus(const Control &control);
    // The next control after `from` in the focus order, or before it going back, that can take
    // the focus, coming round at the end; from outside the order, the first or the last. The
    // focus goes there when its control is disabled or hidden. Null when none can take it, or,
    // without `comeRound`, when none can between `from` and the end: a window inside a page
    // then lets Tab go on to the page around it.
    Control *nextInTabOrder(const Control *from, bool forward = true, bool comeRound = true) const;
    // The buttons that Enter and Esc press wherever the focus is (Enter on a focused button
    // presses that one); null where the design has none.
    CommandButton *defaultButton() const;
    CommandButton *cancelButton() const;
    const std::vector<Timer *> &timers() const { return m_timers; }
    // Left to right on the menu bar.
    const std::vector<MenuEntry *> &menu() const { return m_menu; }
    // Other places for the same controls, one of each shape, where the design does not fit a
    // touch screen; none where the window needs none.
    const std::vector<Arrangement> &arrangements() const { return m_arrangements; }

    bool isOpen() const { return m_open; }
    // The front end reports the window on the screen, and gone from it: closed by its close
    // box, or by Desktop::close(). After closed() it holds no reference to this window.
    void opened() { m_open = true; }
    void closed();

    Peer *peer() const { return m_peer; }
    void setPeer(Peer *peer) { m_peer = peer; }

protected:
    Desktop &desktop() const { return m_desktop; }

    template<typename C, typename... Args> C *add(Args &&...args) {
        auto control = std::make_unique<C>(std::forward<Args>(args)...);
        C *raw = control.get();
        m_stack.push_back(raw);
        m_controls.push_back(std::move(control));
        return raw;
    }
    Timer *addTimer(std::string name, int intervalMs);
    MenuEntry *addMenuEntry(std::string name, Text caption);
    // Puts the control above every other.
    void raise(Control *control);
    void setTabOrder(std::vector<Control *> order) { m_tabOrder = std::move(order); }
    void setBackground(Color color) { m_background = color; }
    void setIcon(Picture icon) { m_icon = std::move(icon); }
    void setScreenPosition(TwipsPoint position) { m_screenPosition = position; }
    void setArrangements(std::vector<Arrangement> arrangements) {
        m_arrangements = std::move(arrangements);
    }

    // The window is going off the screen, by its close box or by Desktop::close().
    virtual void closing() {}

private:
    Desktop &m_desktop;
    std::string m_name;
    Style m_style;
    int m_clientWidth;
    int m_clientHeight;
    Text m_caption;
    Text m_accessibleDescription;
    Color m_background;
    Picture m_icon;
    TwipsPoint m_screenPosition;
    std::vector<std::unique_ptr<Control>> m_controls;
    std::vector<Control *> m_stack;
    std::vector<Control *> m_tabOrder;
    std::vector<std::unique_ptr<Timer>> m_ownTimers;
    std::vector<Timer *> m_timers;
    std::vector<std::unique_ptr<MenuEntry>> m_ownMenu;
    std::vector<MenuEntry *> m_menu;
    std::vector<Arrangement> m_arrangements;
    bool m_open = false;
    Peer *m_peer = nullptr;
};

} // namespace ui
