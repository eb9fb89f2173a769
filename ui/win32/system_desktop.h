#pragma once

#include "desktop.h"
#include "dispatcher.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace ui::win32 {

class WindowPeer;

// The Windows API desktop: every model window shown as a top-level window of its own, the
// boxes and the beep of user32, and the one message loop of the program.
class SystemDesktop final : public Desktop {
public:
    explicit SystemDesktop(HINSTANCE instance);
    ~SystemDesktop() override;
    SystemDesktop(const SystemDesktop &) = delete;
    SystemDesktop &operator=(const SystemDesktop &) = delete;

    Rgb systemColor(SystemColor color) const override;
    // user32's box, modal to the owner's window, widened where its title would not fit. It
    // opens in a turn of the message loop of its own, with no handler of the game below it;
    // its own loop dispatches the program's messages, so the timers tick while it is open.
    void message(Window &owner, const Text &text, std::function<void()> answered) override;
    void beep() override;
    // The message loop of run() ends once the running handler has returned.
    void endProgram() override;
    // A window already shown comes to the front.
    void show(Window &window) override;
    // Closing the last window ends the program.
    void close(Window &window) override;

    // Runs until the program ends; returns its exit code.
    int run();

    HINSTANCE instance() const { return m_instance; }
    // The hidden window that owns the fixed dialogs, which keeps them off the taskbar without
    // tying them to the main window.
    HWND dialogOwner() const { return m_dialogOwner; }
    // The player closed the window by its close box.
    void closedByPlayer(WindowPeer &native);

private:
    struct Box {
        Window *owner;
        Text text;
        std::function<void()> answered;
    };

    static LRESULT CALLBACK ownerProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void showNextBox();
    void takeDown(Window &window);

    HINSTANCE m_instance;
    HWND m_dialogOwner = nullptr;
    // Boxes asked for and not shown yet, first first; and whether one is on the screen.
    std::deque<Box> m_boxes;
    bool m_boxShown = false;
    std::map<Window *, std::unique_ptr<WindowPeer>> m_windows;
    // Every message goes through it, so a window taken down inside one of its own handlers
    // goes once that message has been handled.
    Dispatcher m_dispatcher;
};

} // namespace ui::win32
