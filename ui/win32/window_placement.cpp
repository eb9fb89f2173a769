#include "window_peer.h"

#include "control_peer.h"
#include "display.h"
#include "placement.h"

#include <algorithm>

namespace ui::win32 {

namespace {

RECT toRect(const PixelRect &rect) {
    return RECT{rect.x, rect.y, rect.right(), rect.bottom()};
}

} // namespace

RECT WindowPeer::controlRect(const Control &control) const {
    return toRect(shownRect(control, m_dpi));
}

void WindowPeer::applyDpi(int monitorDpi, const RECT *suggested) {
    m_monitorDpi = monitorDpi;
    const RECT work = workArea(suggested ? MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST));
    m_dpi = fittingDpi(work);
    m_tools.makeFonts(m_dpi);
    for (const auto &peer : m_peers) {
        Control &control = peer->control();
        peer->layout.forget();
        peer->drawn = controlRect(control);
        if (peer->hwnd()) {
            const RECT box = peer->drawn;
            SetWindowPos(peer->hwnd(), nullptr, box.left, box.top, box.right - box.left,
                         box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        if (control.kind() == Control::Kind::CommandButton) {
            const auto &button = static_cast<const CommandButton &>(control);
            SendMessageW(peer->hwnd(), WM_SETFONT,
                         reinterpret_cast<WPARAM>(m_tools.font(button.font())), TRUE);
        }
    }
    const SIZE size{pixels(m_window.clientWidth(), m_dpi), pixels(m_window.clientHeight(), m_dpi)};
    if (size.cx != m_bufferSize.cx || size.cy != m_bufferSize.cy) {
        const HDC screen = GetDC(nullptr);
        const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
        ReleaseDC(nullptr, screen);
        SelectObject(m_buffer, bitmap);
        DeleteObject(m_bufferBitmap);
        m_bufferBitmap = bitmap;
        m_bufferSize = size;
    }
    makePictures();
    placeWindow(suggested, work);
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

// The window with its client area drawn at that DPI, its frame and menu bar at the monitor's.
RECT WindowPeer::frameAt(int dpi) const {
    const RECT client{0, 0, pixels(m_window.clientWidth(), dpi),
                      pixels(m_window.clientHeight(), dpi)};
    return frameFor(client, windowStyle(m_window.style()), GetMenu(m_hwnd) != nullptr,
                    windowExStyle(m_window.style()), m_monitorDpi);
}

// The monitor's own scale, or, where the window would not fit the work area at it, the largest
// that does, but never smaller than the design's size at 96 dpi.
int WindowPeer::fittingDpi(const RECT &work) const {
    for (int dpi = m_monitorDpi; dpi > 96; --dpi) {
        const RECT frame = frameAt(dpi);
        if (frame.right - frame.left <= work.right - work.left &&
            frame.bottom - frame.top <= work.bottom - work.top)
            return dpi;
    }
    return 96;
}

// At the design position, or where Windows suggests after a change of DPI, but inside the work
// area wherever the window fits in it.
void WindowPeer::placeWindow(const RECT *suggested, const RECT &work) {
    const RECT frame = frameAt(m_dpi);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    POINT at{};
    if (suggested) {
        at = POINT{suggested->left, suggested->top};
    } else {
        const TwipsPoint design = m_window.screenPosition();
        at = POINT{pixels(design.x, m_dpi) + frame.left, pixels(design.y, m_dpi) + frame.top};
    }
    at.x = std::max(work.left, std::min(at.x, work.right - width));
    at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    SetWindowPos(m_hwnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar taller than one line, or a frame drawn otherwise than computed, shows in the
    // client area: make up the difference.
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int dw = pixels(m_window.clientWidth(), m_dpi) - (client.right - client.left);
    const int dh = pixels(m_window.clientHeight(), m_dpi) - (client.bottom - client.top);
    if (dw != 0 || dh != 0) {
        RECT outer{};
        GetWindowRect(m_hwnd, &outer);
        SetWindowPos(m_hwnd, nullptr, 0, 0, outer.right - outer.left + dw,
                     outer.bottom - outer.top + dh, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

} // namespace ui::win32
