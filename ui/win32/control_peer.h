#pragma once

#include "window_peer.h"

#include <windows.h>

#include <string>
#include <vector>

// What the files of WindowPeer share: the peer of each control, the layout of a label's
// caption, and the window styles.
namespace ui::win32 {

inline std::wstring wide(const Text &text) {
    return std::wstring(text.begin(), text.end());
}

inline DWORD windowStyle(Window::Style style) {
    return style == Window::Style::Main
               ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN
               : WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

// The dialog frame carries no title-bar icon.
inline DWORD windowExStyle(Window::Style style) {
    return style == Window::Style::Main ? 0 : WS_EX_DLGMODALFRAME;
}

// The caption laid out for its box: where each line stands, in the design font or, for a word
// wider than the box, a condensed one. Remade when the caption or the scale changes.
struct LabelLayout {
    struct Line {
        std::size_t start;
        std::size_t length;
        int x;
        int y;
    };
    bool valid = false;
    std::wstring caption;
    HFONT condensed = nullptr;
    std::vector<Line> lines;

    ~LabelLayout() { DeleteObject(condensed); }
    void forget() {
        valid = false;
        DeleteObject(condensed);
        condensed = nullptr;
    }
};

class WindowPeer::ControlPeer final : public Peer {
public:
    ControlPeer(WindowPeer &owner, Control &control, int id)
        : m_owner(owner)
        , m_control(control)
        , m_id(id) {
        m_control.setPeer(this);
    }
    ~ControlPeer() override { m_control.setPeer(nullptr); }

    Control &control() const { return m_control; }
    int id() const { return m_id; }
    HWND hwnd() const { return m_hwnd; }
    void setHwnd(HWND hwnd, std::wstring text) {
        m_hwnd = hwnd;
        m_text = std::move(text);
    }
    // A screen reader reads the window text, so it follows what the label says.
    void setText(std::wstring text) {
        if (text == m_text)
            return;
        m_text = std::move(text);
        SetWindowTextW(m_hwnd, m_text.c_str());
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, m_hwnd, OBJID_CLIENT, CHILDID_SELF);
        if (m_control.kind() == Control::Kind::Label &&
            static_cast<const Label &>(m_control).isLive())
            announceLiveChange(m_hwnd);
    }
    // Where a picture was last drawn, so that a move repaints what it uncovers.
    RECT drawn{};
    LabelLayout layout;

    void changed() override { m_owner.controlChanged(*this); }

private:
    WindowPeer &m_owner;
    Control &m_control;
    int m_id;
    HWND m_hwnd = nullptr;
    std::wstring m_text;
};

} // namespace ui::win32
