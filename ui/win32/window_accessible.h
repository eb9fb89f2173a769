#pragma once

#include "controls.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

namespace ui::win32 {

// What a window tells screen readers about the picture boxes that take the focus but that it
// draws itself instead of making them windows of their own.
class DrawnFocusStops {
public:
    virtual int stopCount() const = 0;
    // Index 0 .. stopCount() - 1.
    virtual const PictureBox &stop(int index) const = 0;
    // In client pixels.
    virtual RECT stopRect(int index) const = 0;
    // The one that holds the focus now, or -1; a drawn stop holds it only while the window
    // itself does.
    virtual int focusedStop() const = 0;
    virtual void focusStop(int index) = 0;

protected:
    ~DrawnFocusStops() = default;
};

// A child window and the control it shows.
using ChildWindows = std::vector<std::pair<HWND, const Control *>>;

// Tells screen readers that a live label's text has changed: they say the new text without
// moving the focus. The event is Windows 8's; older Windows pass it over.
void announceLiveChange(HWND label);

// The control's window answers screen readers with the control's description beside what
// Windows says of it, for as long as the window lives.
void describeChild(HWND child, const Control &control);

// The accessible object of a window, or of a control's window, for screen readers: the
// standard one of its client area, which knows its child windows, with the drawn focus stops
// added as children 1 .. stopCount(), and the description given. A window's child windows of
// live labels are marked live (polite). Made on the first WM_GETOBJECT, so that a program
// nobody reads never loads the accessibility libraries.
class WindowAccessible {
public:
    WindowAccessible(HWND hwnd, DrawnFocusStops *stops, const Text &description,
                     ChildWindows children = {});
    ~WindowAccessible();
    WindowAccessible(const WindowAccessible &) = delete;
    WindowAccessible &operator=(const WindowAccessible &) = delete;

    // The answer to WM_GETOBJECT; 0 hands it on to DefWindowProc.
    LRESULT answer(WPARAM wParam, LPARAM lParam);
    // The child id of a drawn focus stop, for NotifyWinEvent.
    static LONG childId(int index) { return index + 1; }

private:
    class Object;
    class Notes;

    HWND m_hwnd;
    DrawnFocusStops *m_stops;
    const Text &m_description;
    ChildWindows m_children;
    Object *m_object = nullptr;
    std::unique_ptr<Notes> m_notes;
};

} // namespace ui::win32
