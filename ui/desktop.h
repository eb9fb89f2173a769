#pragma once

#include "color.h"
#include "text.h"

#include <functional>

namespace ui {

class Window;

// What the game asks of the desktop beyond its own controls: the one small interface a front
// end implements. Tests pass a recorder that shows nothing. What a front end must honour of the
// windows and controls it shows is listed in FRONTEND.md, beside this file.
class Desktop {
public:
    virtual ~Desktop() = default;

    // The colour scheme of the desktop the program runs on.
    virtual Rgb systemColor(SystemColor color) const = 0;
    // Shows a box over the owner with the text, one OK button and no icon, titled with the
    // application title, and returns at once. The owner takes no clicks while it is open; its
    // timers go on ticking. Once the player has pressed OK, `answered` runs in a turn of the
    // event loop of its own, with no other handler below it. A box whose owner closes first
    // goes with it, unanswered. The game asks for one box at a time, the next one from the
    // last one's answer.
    virtual void message(Window &owner, const Text &text, std::function<void()> answered) = 0;
    virtual void beep() = 0;
    // Ends the program as soon as the running handler returns.
    virtual void endProgram() = 0;
    // Puts the window on the screen, or brings it to the front when it is there already.
    virtual void show(Window &window) = 0;
    // Takes the window off the screen and destroys what showed it, then tells the window
    // through Window::closed(). Safe to call from one of the window's own handlers.
    virtual void close(Window &window) = 0;
};

} // namespace ui
