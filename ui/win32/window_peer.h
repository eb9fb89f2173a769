#pragma once

#include "controls.h"
#include "paint_tools.h"
#include "window.h"
#include "window_accessible.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace ui::win32 {

class SystemDesktop;
struct LabelLayout;

// One model window on the screen: a top-level window that draws every control itself into
// one back buffer, a real button window per push button, the menu bar, and a window timer per
// model timer. Each label also has a static window, drawn by nothing, that carries what a
// screen reader says of it; the picture boxes that take the focus are children of the
// window's own accessible object.
class WindowPeer final : public Peer, private DrawnFocusStops {
public:
    WindowPeer(SystemDesktop &desktop, Window &window);
    ~WindowPeer() override;
    WindowPeer(const WindowPeer &) = delete;
    WindowPeer &operator=(const WindowPeer &) = delete;

    static void registerClasses(HINSTANCE instance);
    static void unregisterClasses(HINSTANCE instance);

    HWND hwnd() const { return m_hwnd; }
    Window &model() const { return m_window; }

    void showFirst();
    void bringToFront();
    // Stops the timers, lets go of the model and destroys the on-screen window.
    void takeDown();

    // Tab, Enter and Esc as a dialog takes them; true if the key was used.
    bool translateKey(const MSG &msg);

    void changed() override;

private:
    class ControlPeer;
    class TimerPeer;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool commanded(WPARAM wParam, LPARAM lParam);
    LRESULT answerReader(WPARAM wParam, LPARAM lParam);
    void schemeChanged(WPARAM wParam, LPARAM lParam);

    void createChildren();
    void createMenu();
    void applyDpi(int monitorDpi, const RECT *suggested);
    RECT frameAt(int dpi) const;
    int fittingDpi(const RECT &work) const;
    void placeWindow(const RECT *suggested, const RECT &work);
    RECT controlRect(const Control &control) const;
    ControlPeer *peerOf(const Control &control) const;

    void controlChanged(ControlPeer &peer);
    void paintWindow();
    void render(const RECT &area);
    void drawLabel(ControlPeer &peer, RECT box);
    void layOut(LabelLayout &layout, const Label &label, int width, int height);
    void drawPicture(const PictureBox &picture, RECT box);
    void makePictures();
    void setIcons();
    // Inside the two-pixel sunken edge of a bordered box.
    static RECT pictureArea(const PictureBox &picture, RECT box);
    void drawFocusMark(RECT box);

    Control *focusedControl() const;
    void setFocusTo(Control *control);
    void moveFocus(bool forward);
    void showFocus(bool shown);
    void focusGained();
    void focusLost();
    bool activated(WPARAM wParam);
    void invalidateStop(int index);

    int stopCount() const override;
    const PictureBox &stop(int index) const override;
    RECT stopRect(int index) const override;
    int focusedStop() const override;
    void focusStop(int index) override;

    SystemDesktop &m_desktop;
    Window &m_window;
    HWND m_hwnd = nullptr;
    // The monitor's DPI, which the frame is drawn at, and the one the client area is drawn at:
    // the same unless the window would not fit the screen.
    int m_monitorDpi = 96;
    int m_dpi = 96;
    PaintTools m_tools;
    // The client area as last drawn, kept for the window's life and remade only for a new size.
    HDC m_buffer = nullptr;
    HBITMAP m_bufferBitmap = nullptr;
    HGDIOBJ m_bufferOriginal = nullptr;
    SIZE m_bufferSize{};
    // Holds a picture while it is copied into the buffer.
    HDC m_pictures = nullptr;
    HGDIOBJ m_picturesOriginal = nullptr;
    // The part of the buffer a paint draws, set anew for each paint.
    HRGN m_clip = nullptr;

    std::vector<std::unique_ptr<ControlPeer>> m_peers;
    std::vector<std::unique_ptr<TimerPeer>> m_timers;
    // The picture boxes of the focus order, drawn by this window.
    std::vector<PictureBox *> m_stops;
    int m_focusStop = -1;
    bool m_hasFocus = false;
    bool m_hideFocus = true;
    Control *m_lastFocus = nullptr;
    std::unique_ptr<WindowAccessible> m_accessible;
    // The window's icon for the title bar and the taskbar, made from the model's picture.
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
};

} // namespace ui::win32
