#pragma once

#include "arrangement.h"
#include "color.h"
#include "controls.h"
#include "picture.h"
#include "placement.h"
#include "text.h"
#include "window.h"

#include <functional>
#include <string>
#include <vector>

namespace ui::web {

// What the page sends into the program: every click, timer tick and closed box, one at a time,
// as a desktop event loop delivers them.
enum class EventKind {
    Click = 1,
    MenuClick,
    Tick,
    BoxClosed,
    // The close box of a dialog.
    CloseWindow,
    // The browser's colour scheme changed: light, dark or forced colours.
    SchemeChanged,
    // The button of the notice that the game has ended.
    NewGame,
};

struct Event {
    EventKind kind;
    // The id the program gave the control, timer, menu entry, box or window.
    int target = 0;
};

struct TabStep {
    int control = 0;
    int next = 0;
    int previous = 0;
    friend bool operator==(const TabStep &, const TabStep &) = default;
};

// How a label is drawn; none of it changes while the label lives.
struct LabelLook {
    PixelRect place;
    FontSize font = FontSize::Default;
    Align align = Align::Left;
    bool bordered = false;
    bool opaque = true;
    int fittedLines = 0;
    bool decoration = false;
};

// How a colour of the design is written in CSS: a system colour by its keyword.
std::string cssOf(Color color);
std::string cssOf(Rgb color);

// The document the program draws into, one element per control, each known by an id the
// program gives it, and marked with the control's name. Colours are CSS: a system colour's keyword,
// so the browser follows its own scheme, or a fixed "#rrggbb".
class Page {
public:
    virtual ~Page() = default;

    // Where the page sends its events from now on, each once the one before has been handled.
    virtual void listen(std::function<void(const Event &)> listener) = 0;
    // A colour of the browser's scheme as it stands now.
    virtual Rgb systemColor(SystemColor color) = 0;
    virtual void beep() = 0;

    virtual void openWindow(int window, const std::string &name, Window::Style style, int width,
                            int height) = 0;
    virtual void setWindowCaption(int window, const Text &caption) = 0;
    // What a screen reader adds after the name of a window or control.
    virtual void describe(int element, const Text &description) = 0;
    virtual void setWindowBackground(int window, const std::string &css) = 0;
    virtual void setWindowIcon(int window, int picture) = 0;
    virtual void addMenuEntry(int window, int entry, const std::string &name,
                              const Text &caption) = 0;
    // Where Tab and Shift+Tab go from each control of the window's focus order, as the program
    // works it out: 0 where they leave the window for the page around it, or reach no control.
    // Sent again whenever a control's enabled or shown state has changed it.
    virtual void setTabSteps(int window, const std::vector<TabStep> &steps) = 0;
    // The buttons Enter and Esc press wherever the focus is, or 0.
    virtual void setWindowButtons(int window, int defaultButton, int cancelButton) = 0;
    // Brings an open dialog to the front, with the focus in it: on `first` unless the focus is
    // in the dialog already.
    virtual void raiseWindow(int window, int first) = 0;
    // An arrangement of the window for a touch screen the design does not fit; the page picks
    // one of them, or the design, and picks again when the screen turns or changes size.
    virtual void addArrangement(int window, const Arrangement &arrangement) = 0;
    // Where a control or a menu entry of the window stands in the window's arrangement of
    // that shape.
    virtual void arrange(int element, Arrangement::Shape shape, const ArrangedPlace &place) = 0;
    virtual void closeWindow(int window) = 0;

    virtual void addLabel(int window, int label, const std::string &name,
                          const LabelLook &look) = 0;
    // What the label shows and what a screen reader says for it.
    virtual void setLabel(int label, const Text &caption, const Text &spoken,
                          const std::string &back, const std::string &text) = 0;
    virtual void addButton(int window, int button, const std::string &name, PixelRect place,
                           FontSize font, const Text &caption) = 0;
    virtual void setButtonEnabled(int button, bool enabled) = 0;
    // Named for screen readers by `spoken`.
    virtual void addPicture(int window, int box, const std::string &name, PixelRect place,
                            bool bordered, const Text &spoken) = 0;
    // The box shows the picture with its left edge at `left` pixels.
    virtual void showPicture(int box, int picture, int left, bool visible) = 0;
    virtual void definePicture(int picture, const Bitmap &bitmap) = 0;
    virtual void forgetPicture(int picture) = 0;
    virtual void addLine(int window, int line, const std::string &name, PixelRect place) = 0;
    virtual void setLineColor(int line, const std::string &css) = 0;

    virtual bool hasFocus(int control) = 0;
    virtual void focus(int control) = 0;

    virtual void startTimer(int timer, int periodMs) = 0;
    virtual void stopTimer(int timer) = 0;

    // A modal box with the text and one OK button; the page closes it itself when the player
    // presses OK and then sends BoxClosed.
    virtual void showBox(int box, const Text &title, const Text &text) = 0;
    virtual void hideBox(int box) = 0;
    // Said by a screen reader wherever the focus is, politely, also while a box is open.
    virtual void announce(const Text &text) = 0;
    // In place of the game once it has ended: a notice with a button for a new game.
    virtual void showEndNotice(bool shown) = 0;
};

} // namespace ui::web
