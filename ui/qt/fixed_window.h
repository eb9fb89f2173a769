#pragma once

class QWidget;

namespace ui::qt {

// Keeps a fixed-size top-level window out of the maximised state. Qt 6.4 draws its own title
// bar where the compositor draws none (weston, GNOME's mutter), and that bar offers maximise to
// every window; the compositor then moves the window to the corner without resizing it.
void holdFixedSize(QWidget &window);

// The title bar Qt draws on such compositors centres the title in a 14-pixel face between a
// 35-pixel icon margin and 85 pixels of buttons: how wide a window must be for the whole title.
int drawnTitleBarWidth(const QWidget &window);

// On Wayland, activates the window again once the event that opened it is handled: a menu bar
// left by its keys (Alt, then Return) hands the activation back to its own window after the
// entry's handler, and mutter follows the last request.
void activateOnceHandled(QWidget &window);

} // namespace ui::qt
