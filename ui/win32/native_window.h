#pragma once

#include "controls.h"
#include "window.h"

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

namespace ui {

class SystemDesktop;

// One model window on the screen: a top-level window with a child window per visible control,
// the menu bar, and a window timer per model timer. Every child carries as window text what a
// screen reader says of it; decoration is drawn on the window itself.
class NativeWindow final : public Peer {
public:
    NativeWindow(SystemDesktop &desktop, Window &window);
    ~NativeWindow() override;
    NativeWindow(const NativeWindow &) = delete;
    NativeWindow &operator=(const NativeWindow &) = delete;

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
    class ChildPeer;
    class TimerPeer;

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void createChildren();
    void createMenu();
    void applyDpi(int dpi);
    RECT controlRect(const Control &control) const;
    void placeChild(const ChildPeer &child) const;
    void invalidate(const Control &control) const;
    void sizeClientArea();
    int pixels(int twips) const;
    RECT pixelRect(const TwipsRect &place) const;
    void moveFocus(bool forward);

    void paintWindow() const;
    void paint(const DRAWITEMSTRUCT &item) const;
    void paintLabel(const Label &label, HDC dc, RECT box) const;
    void paintPicture(const PictureBox &picture, HDC dc, RECT box) const;

    SystemDesktop &m_desktop;
    Window &m_window;
    HWND m_hwnd = nullptr;
    int m_dpi = 96;
    std::array<HFONT, 4> m_fonts{};
    HBRUSH m_background = nullptr;
    std::vector<std::unique_ptr<ChildPeer>> m_children;
    std::vector<std::unique_ptr<TimerPeer>> m_timers;
    HWND m_lastFocus = nullptr;
};

} // namespace ui
